#pragma once
// The configurator's own settings file and where it lies.
//
// The file is the program's own path with the extension ".ini" (kvusbconfig.ini beside the
// program) when it is there or could be put there; where the program's folder is not writable
// (an installed program) and no file is beside it, it is kvusbconfig.ini in the XDG data folder's
// "KvUSBConfig/" ($XDG_DATA_HOME, default ~/.local/share). The file is only read. A missing file
// means no supported products, no log and user mode.

#include <string>
#include <vector>

namespace talvix {

inline constexpr const char* KvUsbConfigTitle = "KvUSBConfig";
inline constexpr const char* KvUsbConfigVersion = "1.00";
inline constexpr const char* AdministratorCode = "58230417";

struct KvUsbConfigSettings {
    std::string IniFile;
    bool IniFileExists = false;
    // [SYSTEM]
    std::string Admin;
    int LogLevel = 0;
    // The folder of the log files ("LogPath", default ".\Log"), a relative one taken from the
    // settings file's folder.
    std::string LogPath;
    int LogFileValidityPeriod = 30;
    // [SUPPORTED] Device1, Device2, ... up to the first missing key.
    std::vector<std::string> SupportedList;

    // 2 when "Admin" is the administrator code, else 1.
    int AccessMode() const;
};

// executablePath: the running program's file.
std::string KvUsbConfigSettingsFile(const std::string& executablePath);
KvUsbConfigSettings ReadKvUsbConfigSettings(const std::string& iniFile);

} // namespace talvix
