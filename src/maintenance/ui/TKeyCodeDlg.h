#pragma once
// The key-code viewer of the generation-30 editor: the keyboard's key table and shift table side
// by side in the grid KeyGrid (9 columns, 9 rows, titles in row and column 0). It only shows;
// both buttons close it.

#include <QDialog>
#include <string>

class QTableWidget;

namespace talvix {

class TKeyCodeDlg final : public QDialog {
    Q_OBJECT
public:
    explicit TKeyCodeDlg(QWidget* parent = nullptr);

    // The texts of the editor's mask, row and table edits; only the two tables are shown.
    void SetValues(const std::string& RepeatMask, const std::string& ProtectMask, const std::string& ShiftTable,
        const std::string& KeyTable, const std::string& OnRow, const std::string& OnMask, const std::string& KeyMask);

    QTableWidget* KeyGrid;
};

} // namespace talvix
