/*
 * Decides, after the stations are loaded, whether saving the settings file could lose station
 * sections that the start did not read. Section names are matched without regard to case. A
 * station section counts only in the exact form "station" followed by a decimal number. The notice
 * names the first such section above the loaded count, in the order file.sections() gives them, or
 * else the missing "Version".
 */
#include "shell/SettingsIntegrity.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

#include "shell/ProgramSettings.h"

namespace talvix {

namespace {

// Only the characters of name are lowered, so lowerPrefix must already be lower case; a name
// shorter than the prefix is rejected before std::equal could read past its end.
bool startsWithNoCase(std::string_view name, std::string_view lowerPrefix)
{
    return name.size() >= lowerPrefix.size()
        && std::equal(lowerPrefix.begin(), lowerPrefix.end(), name.begin(),
            [](char p, char c) { return std::tolower(static_cast<unsigned char>(c)) == p; });
}

// n of a section named "STATIONn" as the stations are loaded (decimal, no sign, no leading zero).
std::optional<long> stationSectionNumber(std::string_view name)
{
    constexpr std::string_view prefix = "station";
    // The number may have at most nine digits, so std::stol cannot overflow; "Station12" gives 12,
    // while "STATION" alone or "STATION07" gives nothing.
    if (name.size() <= prefix.size() || name.size() > prefix.size() + 9 || !startsWithNoCase(name, prefix))
        return std::nullopt;
    const std::string_view digits = name.substr(prefix.size());
    if (digits.front() == '0'
        || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stol(std::string(digits));
}

bool isMainWnd(std::string_view section)
{
    return section.size() == std::string_view("mainwnd").size() && startsWithNoCase(section, "mainwnd");
}

} // namespace

std::string UnloadedSettingsNotice(const ProfileFile& file, int loadedStations)
{
    const std::vector<std::string> sections = file.sections();
    const std::string leftAlone = " The file is left as it is: nothing is saved in this run. Repair the file "
                                  "and start the program again.";
    for (const std::string& section : sections) {
        const auto number = stationSectionNumber(section);
        if (number && *number > loadedStations)
            return "The settings file " + file.path() + " holds the section \"[" + section + "]\", but only "
                + std::to_string(loadedStations)
                + " stations were loaded (is the line \"[MainWnd]\" or its \"ChildNo\" damaged?)." + leftAlone;
    }
    const bool otherSections
        = std::any_of(sections.begin(), sections.end(), [](const auto& s) { return !isMainWnd(s); });
    // A file with no sections, or with only "[MainWnd]", needs no "Version".
    if (otherSections && !file.valueExists(MainWndSection, "Version"))
        return "The settings file " + file.path()
            + " has no \"Version\" in section \"[MainWnd]\" (is the line "
              "\"[MainWnd]\" damaged?)."
            + leftAlone;
    return {};
}

} // namespace talvix
