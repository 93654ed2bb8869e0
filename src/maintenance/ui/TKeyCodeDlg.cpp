/*
 * A read-only dialog showing the keyboard tables in a square grid of KeyGridSize rows and columns.
 * The constructor lays out the grid above the OK and Cancel buttons. SetValues fills every cell
 * from KeyGridCell with the key and shift tables, shading row 0 and column 0 as titles.
 */
#include "maintenance/ui/TKeyCodeDlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "maintenance/KeyCodeGrid.h"
#include "shell/ui/QtText.h"

namespace talvix {

TKeyCodeDlg::TKeyCodeDlg(QWidget* parent)
    : QDialog(parent)
    , KeyGrid(new QTableWidget(KeyGridSize, KeyGridSize, this))
{
    setObjectName(QStringLiteral("TKeyCodeDlg"));
    setWindowTitle(QStringLiteral("Dialog"));
    KeyGrid->setObjectName(QStringLiteral("KeyGrid"));
    KeyGrid->horizontalHeader()->hide();
    KeyGrid->verticalHeader()->hide();
    // Cells cannot be edited, so the grid only shows values.
    KeyGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    KeyGrid->horizontalHeader()->setDefaultSectionSize(48);
    // The minimum size allows 48 pixels per column and 30 per row, plus 4, so the whole grid is
    // visible.
    KeyGrid->setMinimumSize(KeyGridSize * 48 + 4, KeyGridSize * 30 + 4);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    // Both buttons only close the dialog; OK and Cancel lead to the same view having been shown.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(KeyGrid);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
}

void TKeyCodeDlg::SetValues(const std::string&, const std::string&, const std::string& ShiftTable,
    const std::string& KeyTable, const std::string&, const std::string&, const std::string&)
{
    for (int row = 0; row < KeyGridSize; ++row) {
        for (int column = 0; column < KeyGridSize; ++column) {
            // Each call makes new items, and setItem deletes any item already in the cell, so
            // SetValues can be called again.
            auto* cell = new QTableWidgetItem(toQString(KeyGridCell(row, column, KeyTable, ShiftTable)));
            cell->setTextAlignment(Qt::AlignCenter);
            // Title cells take the palette's button brush as it is at the time of this call.
            if (row == 0 || column == 0)
                cell->setBackground(palette().button());
            KeyGrid->setItem(row, column, cell);
        }
    }
}

} // namespace talvix
