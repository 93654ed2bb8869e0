/*
 * Works out the program's folders and its settings file at start, and makes a missing settings
 * file from its ".def" companion or from an installed program's factory files.
 * ResolveProgramFolders only computes paths. SeedFromFactory creates folders and copies factory
 * files, and FindOrCreateSettingsFile then copies the ".def", so callers run them in that order.
 * Each copy goes through copyToNewFile, which never writes over an existing file.
 */
#include "shell/SettingsLayout.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/ShellPaths.h"

namespace talvix {

namespace {

bool isFile(const std::string& path)
{
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file counts as a file; a folder or a
    // missing path does not.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string systemErrorText(int error)
{
    return std::strerror(error);
}

// Copies source to a target that must not exist yet; returns 0 or the errno of the failure.
// A failed copy removes what it created, so no half settings file is ever left behind.
int copyToNewFile(const std::string& source, const std::string& target)
{
    std::ifstream in(source, std::ios::binary);
    if (!in)
        return errno ? errno : EACCES;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad())
        return EIO;
    const std::string data = bytes.str();

    // O_EXCL fails with EEXIST on an existing target, so a copy never replaces a file.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno;
    std::size_t written = 0;
    int error = 0;
    while (written < data.size() && error == 0) {
        const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        // write may take fewer bytes than asked, so the loop goes on from where it stopped; a
        // return of 0 becomes EIO so that the loop cannot spin forever.
        if (n <= 0)
            error = n < 0 ? errno : EIO;
        else
            written += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        ::unlink(target.c_str());
    return error;
}

// Creates a folder and its parents; returns 0 or the errno of the failure.
int makeFolders(const std::string& path)
{
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return error.value();
}

} // namespace

ProgramFolders ResolveProgramFolders(const std::string& progPath, const std::string& settingsArgument)
{
    const std::string iniName = std::string(ApplicationTitle) + ".ini";
    ProgramFolders f;
    f.ProgPath = GetCorrectPath(progPath);
    // With progPath "/opt/t/", the file "/opt/t/Talvix5.ini" puts the settings in "/opt/t/".
    // Failing that, "/opt/t/settings/Talvix5.ini" puts them in "/opt/t/settings/". Otherwise the
    // common documents folder is used.
    if (isFile(f.ProgPath + iniName)) {
        f.ProgDataPath = f.ProgPath;
        f.SettingsPath = f.ProgPath;
    } else if (isFile(f.ProgPath + "settings/" + iniName)) {
        f.ProgDataPath = f.ProgPath;
        f.SettingsPath = f.ProgPath + "settings/";
    } else {
        f.ProgDataPath = GetSpecialFolderPath(CSIDL_COMMON_DOCUMENTS) + "/" + ApplicationTitle + "/";
        f.SettingsPath = f.ProgDataPath + "settings/";
    }
    f.DataPath = f.ProgDataPath + "data/";
    f.LogPath = f.ProgDataPath + "log/";
    f.DefaultDataPath = f.DataPath;
    f.ConfigFileName = f.SettingsPath + "Config.tmp";
    f.ErrorDumpName = f.SettingsPath + "ErrDmp.tmp";
    f.LanguageFile = f.SettingsPath + ApplicationTitle + ".lng";
    f.IniDatei = settingsArgument.empty() ? f.SettingsPath + iniName : settingsArgument;
    return f;
}

std::string ExecutableFolder()
{
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    const std::string exe(buffer, static_cast<std::size_t>(n));
    // When no '/' is found, rfind gives npos and npos + 1 wraps to 0, so the result is empty;
    // "/usr/bin/talvix5" gives "/usr/bin/".
    return exe.substr(0, exe.rfind('/') + 1);
}

std::string DefaultsFileFor(const std::string& iniDatei)
{
    const std::size_t separator = iniDatei.find_last_of("/\\");
    const std::size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    const std::size_t dot = iniDatei.rfind('.');
    // A dot counts only inside the last name: "/a.b/Talvix5.ini" gives "/a.b/Talvix5.def",
    // "/a.b/settings" gives "/a.b/settings.def", and ".ini" (dot at the name's start) gives
    // ".ini.def".
    const bool hasExtension = dot != std::string::npos && dot > nameStart;
    return (hasExtension ? iniDatei.substr(0, dot) : iniDatei) + ".def";
}

SettingsFileResult FindOrCreateSettingsFile(const std::string& iniDatei)
{
    if (isFile(iniDatei))
        return {SettingsFileStatus::Present, {}};
    const std::string defaults = DefaultsFileFor(iniDatei);
    if (!isFile(defaults))
        return {SettingsFileStatus::NotFound, InitFileNotFoundText};
    const int error = copyToNewFile(defaults, iniDatei);
    if (error == EEXIST && isFile(iniDatei))
        return {SettingsFileStatus::Present, {}}; // someone else created it meanwhile: keep theirs
    if (error != 0)
        return {SettingsFileStatus::CopyFailed, systemErrorText(error)};
    return {SettingsFileStatus::CopiedFromDefaults, {}};
}

std::string FactoryFolder(const std::string& progPath)
{
    if (progPath.empty())
        return {};
    const std::string folder = GetCorrectPath(progPath) + "../share/talvix5/";
    return isFile(folder + ApplicationTitle + ".def") ? folder : std::string {};
}

std::string LocaleLanguage()
{
    std::string locale;
    for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        const char* value = std::getenv(name);
        if (value && *value) {
            locale = value;
            break;
        }
    }
    // "C" is shorter than two letters; "en_GB.UTF-8" gives "en", while a third letter, as in
    // "eng", rejects the value.
    if (locale.size() < 2 || locale == "POSIX" || !std::isalpha(static_cast<unsigned char>(locale[0]))
        || !std::isalpha(static_cast<unsigned char>(locale[1]))
        || (locale.size() > 2 && std::isalpha(static_cast<unsigned char>(locale[2]))))
        return {};
    return locale.substr(0, 2);
}

std::string SeedFromFactory(
    const ProgramFolders& folders, bool settingsNamed, const std::string& factoryFolder, const std::string& language)
{
    if (factoryFolder.empty() || settingsNamed)
        return {};
    const std::string title = ApplicationTitle;
    // Factory settings are used only when neither the settings file nor its ".def" exists, the
    // case in which FindOrCreateSettingsFile would find nothing.
    if (!isFile(folders.IniDatei) && !isFile(DefaultsFileFor(folders.IniDatei))) {
        for (const std::string& folder : { folders.SettingsPath, folders.DataPath, folders.LogPath })
            if (const int error = makeFolders(folder))
                return folder + ": " + systemErrorText(error);
        const int error = copyToNewFile(factoryFolder + title + ".def", folders.IniDatei);
        // EEXIST means another process created the file meanwhile; that file is kept and the
        // result is no failure.
        if (error != 0 && error != EEXIST)
            return folders.IniDatei + ": " + systemErrorText(error);
    }
    // A language file is added only beside a settings file that exists, whether found or just
    // copied, and never replaces one already there.
    if (isFile(folders.LanguageFile) || !isFile(folders.IniDatei))
        return {};
    // A language folder holds the translation of its language; the top one is the default.
    std::string languageFile = factoryFolder + title + ".lng";
    if (!language.empty() && isFile(factoryFolder + language + "/" + title + ".lng"))
        languageFile = factoryFolder + language + "/" + title + ".lng";
    const int error = copyToNewFile(languageFile, folders.LanguageFile);
    if (error != 0 && error != EEXIST)
        return folders.LanguageFile + ": " + systemErrorText(error);
    return {};
}

} // namespace talvix
