#pragma once
// What the key-code viewer TKeyCodeDlg shows: the key table and the shift table of a keyboard
// block side by side in a grid of 9 columns and 9 rows. Row r (1..8) is keyboard row r - 1;
// columns 1..8 alternate between the two tables, four keys per row: column 2k + 1 shows entry
// (r - 1) * 4 + k of the key table ("Inp" k), column 2k + 2 the same entry of the shift table
// ("Shf" k). The tables are given as the texts of their edits, two hexadecimal digits per entry;
// a text too short for an entry leaves its cell empty.

#include <string>

namespace talvix {

inline constexpr int KeyGridSize = 9;

// The text of the cell in row and column (0..8) of KeyGrid.
std::string KeyGridCell(int row, int column, const std::string& KeyTable, const std::string& ShiftTable);

} // namespace talvix
