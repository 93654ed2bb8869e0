/*
 * Maps a grid cell to a header text or to the two-digit entry it shows.
 */
#include "maintenance/KeyCodeGrid.h"

namespace talvix {

std::string KeyGridCell(int row, int column, const std::string& KeyTable, const std::string& ShiftTable)
{
    if (row == 0 && column == 0)
        return {};
    if (row == 0)
        return ((column - 1) % 2 == 0 ? "Inp" : "Shf") + std::to_string((column - 1) / 2);
    if (column == 0)
        return "Row" + std::to_string(row - 1);
    const std::string& table = column % 2 == 1 ? KeyTable : ShiftTable;
    // Row 2, column 5 is entry 1 * 4 + 2 = 6 of the key table (odd column), which is characters 12
    // and 13 of its text.
    const auto entry = static_cast<std::size_t>((row - 1) * 4 + (column - 1) / 2);
    if (table.size() < 2 * entry + 2)
        return {};
    return table.substr(2 * entry, 2);
}

} // namespace talvix
