#pragma once
// Program names and versions as the software update compares them: from the texts the terminal
// shows in its version panels (B_AP, B_OS) and from the names of the update files.
//
// A panel text of a terminal below generation 40 reads " SCAN1 1.23" (name from the second
// character, version digits at 8, 10 and 11); from generation 40 on it reads "SCAN1 1.23" (name
// from the first character, digits at 7, 9 and 10). Texts too short or with other characters
// than digits there give a version that makes every file newer (0, older terminals) or none
// newer (999, generation 40 and up). File names carry their versions as three digits after the
// five-character program name; a combination file carries the operating system's first and the
// application's after the "+". Every function here is pure.

#include <string>

namespace talvix {

inline constexpr int AndroidGeneration = 40;

// Program name of a panel text; empty for an empty text.
std::string GetObjProgName(const std::string& Panel, int LowerVersion);
// Three-digit version of a panel text.
int GetObjProgVersion(const std::string& Panel, int LowerVersion);
// Characters 6 to 8 of the file name without its folder as a number; 0 when they are not three
// digits or the name is empty.
int GetProgVersion(const std::string& FileName);

// Versions of a combination file name "OSYS1105+SCAN1123.mot" (without folder): characters 6 to
// 8 and 15 to 17, each 0 when not three digits.
struct ComboVersions {
    int os = 0;
    int ap = 0;
};
ComboVersions GetComboVersions(const std::string& FileName);

} // namespace talvix
