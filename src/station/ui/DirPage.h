#pragma once
// The notebook page "DirPage": the terminal's directory as a tree DirTree under its serial
// number, its popup menu DirPopupMenu with miCopy ("Copy", which fetches the selected file), and
// DirOkBtn back to the status page. The names are the terminal's bytes; each file node keeps
// them as they came, so the file asked for is the one listed, whatever its text shows.

#include <QWidget>

#include <string>

class QAction;
class QMenu;
class QPushButton;
class QTreeWidget;

namespace talvix {

struct DirectoryTree;

class DirPage final : public QWidget {
public:
    explicit DirPage(QWidget* parent);

    // The tree anew: the root node with one child per file, expanded (empty before any read).
    void showTree(const DirectoryTree& tree);
    // The name of the selected file node; empty when the root or nothing is selected.
    std::string selectedFile() const;

    QTreeWidget* DirTree;
    QPushButton* DirOkBtn;
    QMenu* DirPopupMenu;
    QAction* miCopy;
};

} // namespace talvix
