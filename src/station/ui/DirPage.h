#pragma once
// The notebook page "DirPage": the terminal's directory as a tree DirTree under its serial
// number, and DirOkBtn back to the status page.

#include <QWidget>

class QPushButton;
class QTreeWidget;

namespace talvix {

class DirPage final : public QWidget {
public:
    explicit DirPage(QWidget* parent);

    QTreeWidget* DirTree;
    QPushButton* DirOkBtn;
};

} // namespace talvix
