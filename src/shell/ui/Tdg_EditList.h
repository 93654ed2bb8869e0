#pragma once
// "Edit List Dialog": the items of one list control (or the items of a pop-up menu) in the grid
// EdListGrid, columns "Item", "Old Caption" and "New Caption". Only the new captions can be
// selected and edited; the grid has the focus when the dialog opens. The dialog only edits;
// EditList writes.

#include <QDialog>
#include <QStringList>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace talvix {

class Tdg_EditList final : public QDialog {
    Q_OBJECT
public:
    explicit Tdg_EditList(QWidget* parent = nullptr);

    struct Row {
        QString key;
        QString caption;
    };
    void setList(const QString& name, const std::vector<Row>& rows);
    // Column 0 and column 2 of every row.
    std::vector<Row> editedRows() const;

    QLabel* ListObj;
    QTableWidget* EdListGrid;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
};

} // namespace talvix
