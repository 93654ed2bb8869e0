#pragma once
// The search of the update folder for a program file newer than what the terminal runs.
//
// Names are matched as the terminals' home system matches them: "*" any run of characters, "?"
// exactly one, letters without regard to case. Only regular files count. The folder is listed in
// the order of its names compared without regard to case, which is the order the terminals' home
// file system lists a folder in, so that "the first match" means the same file every time.
// Nothing here writes.

#include <string>
#include <vector>

namespace talvix {

// Whether name matches a pattern of "*" and "?" wildcards, without regard to case.
bool MatchesFilePattern(const std::string& name, const std::string& pattern);

// The names of the regular files in folder matching pattern, in listing order.
std::vector<std::string> FindUpdateFiles(const std::string& folder, const std::string& pattern);

// The single-program file among names (byte-wise greatest name wins) when its version is greater
// than PanelVersion; empty otherwise.
std::string NewestSingleUpdate(const std::vector<std::string>& names, int PanelVersion);
// The combination file among names in listing order: a later one replaces the best so far when
// either of its versions is greater; it is taken when either of its versions is greater than
// the terminal's. Empty otherwise.
std::string NewestComboUpdate(const std::vector<std::string>& names, int OSVersion, int APVersion);

// Path is the search folder with its final separator. CheckNewUpdate: the full path of a newer
// single program file for the panel text ("*.mot", or "*.apk" from generation 40 on), or empty.
std::string CheckNewUpdate(const std::string& Path, const std::string& Panel, int LowerVersion);
// The full path of a newer combination file "OS???+AP???.mot", or empty.
std::string CheckNewComboUpdate(
    const std::string& Path, const std::string& OSPanel, const std::string& APPanel, int LowerVersion);

} // namespace talvix
