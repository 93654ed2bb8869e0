/*
 * Builds the list editor's three-column grid and fills and reads it for EditList. setList replaces
 * all rows with the key, the old caption and an editable copy of the caption; editedRows reads
 * back the key and new caption of every row, so it relies on setList having filled each cell.
 */
#include "shell/ui/Tdg_EditList.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace talvix {

namespace {

constexpr int NewCaptionColumn = 2;

// A cell that can be seen but neither selected nor edited, used for the item key and the old
// caption.
QTableWidgetItem* fixedCell(const QString& text)
{
    auto* cell = new QTableWidgetItem(text);
    cell->setFlags(Qt::ItemIsEnabled);
    return cell;
}

} // namespace

Tdg_EditList::Tdg_EditList(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("Tdg_EditList");
    setWindowTitle("Edit List Dialog");
    ListObj = new QLabel(this);
    ListObj->setObjectName("ListObj");
    ListObj->setTextFormat(Qt::PlainText);
    EdListGrid = new QTableWidget(0, 3, this);
    EdListGrid->setObjectName("EdListGrid");
    EdListGrid->setHorizontalHeaderLabels({ "Item", "Old Caption", "New Caption" });
    EdListGrid->verticalHeader()->hide();
    EdListGrid->setWordWrap(false);
    EdListGrid->horizontalHeader()->setStretchLastSection(true);
    EdListGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    EdListGrid->setAccessibleName("List items");
    EdListGrid->setMinimumWidth(560);

    OKBtn = new QPushButton("OK", this);
    CancelBtn = new QPushButton("Abbrechen", this);
    OKBtn->setObjectName("OKBtn");
    CancelBtn->setObjectName("CancelBtn");
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(OKBtn, QDialogButtonBox::AcceptRole);
    buttons->addButton(CancelBtn, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListObj);
    layout->addWidget(EdListGrid);
    layout->addWidget(buttons);
}

void Tdg_EditList::setList(const QString& name, const std::vector<Row>& rows)
{
    ListObj->setText("List of: " + name);
    // Setting the row count first drops any rows left over from an earlier call; setItem then
    // takes ownership of each new cell.
    EdListGrid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const Row& row = rows[static_cast<std::size_t>(r)];
        EdListGrid->setItem(r, 0, fixedCell(row.key));
        EdListGrid->setItem(r, 1, fixedCell(row.caption));
        auto* edited = new QTableWidgetItem(row.caption);
        edited->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        EdListGrid->setItem(r, NewCaptionColumn, edited);
    }
    EdListGrid->resizeColumnsToContents();
    // An empty list has no cell to make current; otherwise editing starts at the first new
    // caption.
    if (!rows.empty())
        EdListGrid->setCurrentCell(0, NewCaptionColumn);
    EdListGrid->setFocus();
}

std::vector<Tdg_EditList::Row> Tdg_EditList::editedRows() const
{
    std::vector<Row> rows;
    for (int r = 0; r < EdListGrid->rowCount(); ++r)
        rows.push_back({ EdListGrid->item(r, 0)->text(), EdListGrid->item(r, NewCaptionColumn)->text() });
    return rows;
}

} // namespace talvix
