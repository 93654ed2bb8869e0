/*
 * Locates and reads the configurator's INI settings. KvUsbConfigSettingsFile chooses between the
 * file beside the executable and one in a shared data folder. ReadKvUsbConfigSettings reads the
 * [SYSTEM] values with defaults, resolves the log folder against the INI file's own folder, and
 * collects the [SUPPORTED] device entries.
 */
#include "usbconfig/KvUsbConfigSettings.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/ProfileFile.h"
#include "platform/ShellPaths.h"

namespace talvix {

namespace {

constexpr const char* SystemSection = "SYSTEM";
constexpr const char* SupportedSection = "SUPPORTED";

// A settings path written on Windows (".\Log") works here too.
std::string nativeSeparators(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// For example, ".\\Log" becomes "./Log", then "Log", and is appended to the INI file's folder.
// "/var/log/kv" is returned unchanged.
std::string resolvedLogPath(const std::string& setting, const std::string& iniFile)
{
    std::string path = nativeSeparators(setting);
    if (!path.empty() && path.front() == '/')
        return path;
    // Repeated "./" prefixes are all removed, so "././Log" also becomes "Log". A "../" prefix is
    // kept.
    while (path.rfind("./", 0) == 0)
        path.erase(0, 2);
    return nativeSeparators(ExtractFilePath(iniFile)) + path;
}

} // namespace

int KvUsbConfigSettings::AccessMode() const
{
    // Any other value, including an empty or missing Admin key, gives 1.
    return Admin == AdministratorCode ? 2 : 1;
}

std::string KvUsbConfigSettingsFile(const std::string& executablePath)
{
    const std::filesystem::path program(executablePath);
    // The executable path with its extension replaced, for example "/opt/kv/kvusbconfig" →
    // "/opt/kv/kvusbconfig.ini".
    const std::filesystem::path beside = std::filesystem::path(program).replace_extension(".ini");
    std::error_code error;
    // A bare file name has no parent, so the current directory is checked for write access.
    const std::string folder = program.parent_path().empty() ? "." : program.parent_path().string();
    if (std::filesystem::exists(beside, error) || ::access(folder.c_str(), W_OK) == 0)
        return beside.string();
    const std::string data = GetSpecialFolderPath(CSIDL_COMMON_DOCUMENTS);
    // Without a data folder, the path beside the program is used even though it cannot be created
    // there.
    if (data.empty())
        return beside.string();
    return data + "/" + KvUsbConfigTitle + "/" + beside.filename().string();
}

KvUsbConfigSettings ReadKvUsbConfigSettings(const std::string& iniFile)
{
    KvUsbConfigSettings settings;
    settings.IniFile = iniFile;
    const ProfileFile ini(iniFile);
    settings.IniFileExists = ini.exists();
    settings.Admin = ini.readString(SystemSection, "Admin", "");
    settings.LogLevel = ini.readInteger(SystemSection, "LogLevel", 0);
    settings.LogPath = resolvedLogPath(ini.readString(SystemSection, "LogPath", ".\\Log"), iniFile);
    settings.LogFileValidityPeriod = ini.readInteger(SystemSection, "LogFileValidityPeriod", 30);
    // Stops at the first missing key, so with Device1, Device2 and Device4 present, only the first
    // two are read.
    for (int i = 1;; ++i) {
        const std::string key = "Device" + std::to_string(i);
        if (!ini.valueExists(SupportedSection, key))
            break;
        settings.SupportedList.push_back(ini.readString(SupportedSection, key, ""));
    }
    return settings;
}

} // namespace talvix
