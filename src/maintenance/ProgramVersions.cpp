/*
 * Reads program names and three-digit versions out of panel texts and file names at fixed
 * character positions. digitsAt does all the digit reading, with a fallback value chosen by each
 * caller.
 */
#include "maintenance/ProgramVersions.h"

#include <initializer_list>

namespace talvix {
namespace {

// The three characters at the 1-based positions as a number, or nothing when one of them is
// missing or no digit.
int digitsAt(const std::string& text, std::initializer_list<std::size_t> positions, int otherwise)
{
    int value = 0;
    for (std::size_t position : positions) {
        // Positions are 1-based, so a position past the end means the character is missing.
        if (position > text.size() || text[position - 1] < '0' || text[position - 1] > '9')
            return otherwise;
        value = value * 10 + (text[position - 1] - '0');
    }
    return value;
}

std::string fileNameOnly(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    // Both separators are accepted, so Windows and POSIX paths both give the bare file name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string GetObjProgName(const std::string& Panel, int LowerVersion)
{
    // For example, " SCAN1 1.23" below generation 40 starts at 1 and gives "SCAN1"; a shorter text
    // gives fewer characters.
    const std::size_t start = LowerVersion >= AndroidGeneration ? 0 : 1;
    return Panel.size() > start ? Panel.substr(start, 5) : std::string();
}

int GetObjProgVersion(const std::string& Panel, int LowerVersion)
{
    if (LowerVersion >= AndroidGeneration)
        return Panel.size() <= 9 ? 999 : digitsAt(Panel, { 7, 9, 10 }, 999);
    return Panel.size() <= 10 ? 0 : digitsAt(Panel, { 8, 10, 11 }, 0);
}

int GetProgVersion(const std::string& FileName)
{
    return digitsAt(fileNameOnly(FileName), { 6, 7, 8 }, 0);
}

ComboVersions GetComboVersions(const std::string& FileName)
{
    const std::string name = fileNameOnly(FileName);
    return { digitsAt(name, { 6, 7, 8 }, 0), digitsAt(name, { 15, 16, 17 }, 0) };
}

} // namespace talvix
