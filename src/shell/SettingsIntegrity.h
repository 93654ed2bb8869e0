#pragma once
// Whether a save could destroy settings that the start did not read.
//
// A save writes "ChildNo" and the sections of the stations in memory and erases the station
// sections above them. When "[MainWnd]" is missing or damaged (a line "MainWnd]"), "ChildNo" reads
// 0 and "Version" reads 0: the start loads no station and the upgrade save at the first showing
// would erase every "[STATIONn]" of the file. Such a file is left as it is for the whole run.

#include <string>

#include "platform/ProfileFile.h"

namespace talvix {

// Empty when saving is safe; otherwise the notice for the user and the log: the file holds
// station sections above the loadedStations that were loaded, or lacks "Version" in "[MainWnd]"
// while it has other sections.
std::string UnloadedSettingsNotice(const ProfileFile& file, int loadedStations);

} // namespace talvix
