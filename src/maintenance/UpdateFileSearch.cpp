/*
 * Finds the newest program file in an update folder. FindUpdateFiles lists the regular files whose
 * names match a wildcard pattern, sorted without regard to case; NewestSingleUpdate and
 * NewestComboUpdate pick one name and compare its version or versions with the terminal's.
 * CheckNewUpdate and CheckNewComboUpdate build the pattern from the panel text and put Path in
 * front of a found name.
 */
#include "maintenance/UpdateFileSearch.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "maintenance/ProgramVersions.h"

namespace talvix {
namespace {

// The cast to unsigned char keeps bytes above 0x7F from reaching toupper as negative values.
char upper(char c)
{
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool lessIgnoringCase(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return upper(x) < upper(y); });
}

} // namespace

// Iterative wildcard matching with one back-tracking point for the last "*": linear in practice,
// never exponential.
bool MatchesFilePattern(const std::string& name, const std::string& pattern)
{
    // starAt holds the position of the last "*" seen, and resumeAt holds the name position up to
    // which that star currently reaches.
    std::size_t n = 0, p = 0;
    std::size_t starAt = std::string::npos, resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || upper(pattern[p]) == upper(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeAt = n;
        } else if (starAt != std::string::npos) {
            // On a mismatch after a star, the star takes one more name character and matching
            // resumes just after it; for "AB1.mot" against "*.MOT", the star grows until n reaches
            // ".".
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    // Trailing stars match nothing, so "AB" matches "AB**".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::vector<std::string> FindUpdateFiles(const std::string& folder, const std::string& pattern)
{
    std::vector<std::string> names;
    std::error_code ec;
    // An empty folder means the current directory; a listing error ends the loop and keeps the
    // names found so far.
    for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        // An entry whose type cannot be read counts as not regular and is skipped.
        if (it->is_regular_file(typeError) && MatchesFilePattern(name, pattern))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end(), lessIgnoringCase);
    return names;
}

std::string NewestSingleUpdate(const std::vector<std::string>& names, int PanelVersion)
{
    if (names.empty())
        return {};
    // The comparison is byte-wise, not the case-free listing order, so "x099.mot" ranks above
    // "X105.mot".
    const std::string& greatest = *std::max_element(names.begin(), names.end());
    return GetProgVersion(greatest) > PanelVersion ? greatest : std::string();
}

std::string NewestComboUpdate(const std::vector<std::string>& names, int OSVersion, int APVersion)
{
    if (names.empty())
        return {};
    std::string best = names.front();
    ComboVersions bestVersions = GetComboVersions(best);
    for (std::size_t i = 1; i < names.size(); ++i) {
        const ComboVersions v = GetComboVersions(names[i]);
        // For a best of os 5, ap 9, a later name with os 6, ap 1 replaces it, so the result
        // depends on the listing order.
        if (v.os > bestVersions.os || v.ap > bestVersions.ap) {
            best = names[i];
            bestVersions = v;
        }
    }
    return bestVersions.os > OSVersion || bestVersions.ap > APVersion ? best : std::string();
}

std::string CheckNewUpdate(const std::string& Path, const std::string& Panel, int LowerVersion)
{
    const char* extension = LowerVersion >= AndroidGeneration ? "*.apk" : "*.mot";
    const std::string found = NewestSingleUpdate(
        FindUpdateFiles(Path, GetObjProgName(Panel, LowerVersion) + extension), GetObjProgVersion(Panel, LowerVersion));
    // Path is joined without a separator, so it must already end with one.
    return found.empty() ? found : Path + found;
}

std::string CheckNewComboUpdate(
    const std::string& Path, const std::string& OSPanel, const std::string& APPanel, int LowerVersion)
{
    const std::string pattern
        = GetObjProgName(OSPanel, LowerVersion) + "???+" + GetObjProgName(APPanel, LowerVersion) + "???.mot";
    const std::string found = NewestComboUpdate(FindUpdateFiles(Path, pattern),
        GetObjProgVersion(OSPanel, LowerVersion), GetObjProgVersion(APPanel, LowerVersion));
    return found.empty() ? found : Path + found;
}

} // namespace talvix
