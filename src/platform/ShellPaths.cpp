/*
 * Answers the shell's folder, temp-file and connection questions from environment variables and
 * POSIX calls. Temporary names come from one process-wide counter, seeded at random and mixed with
 * the process id. Each file is created with O_EXCL, so an existing name is skipped, never reused.
 * GetTempPathNew and CheckDrive both build on CreateUniqueTempFile. Trailing "/" and "\" are both
 * treated as separators.
 */
#include "platform/ShellPaths.h"

#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace talvix {

namespace {

bool isDirectory(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string envOr(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    // An empty variable counts as unset, so TEMP="" falls through to TMPDIR.
    return value && *value ? std::string(value) : fallback;
}

std::string stripTrailingSeparators(std::string path)
{
    // The size check keeps a lone separator, so "///" becomes "/" rather than empty.
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    return path;
}

std::string tempFolder()
{
    return stripTrailingSeparators(envOr("TEMP", envOr("TMPDIR", "/tmp")));
}

} // namespace

std::string GetSpecialFolderPath(int folder)
{
    if (folder != CSIDL_COMMON_DOCUMENTS)
        return {};
    const std::string xdg = envOr("XDG_DATA_HOME", "");
    if (!xdg.empty())
        return stripTrailingSeparators(xdg);
    const std::string home = envOr("HOME", "");
    // For example, HOME=/home/a/ gives /home/a/.local/share.
    return home.empty() ? std::string() : stripTrailingSeparators(home) + "/.local/share";
}

std::string GetCorrectPath(const std::string& path)
{
    if (path.empty() || path.back() == '/' || path.back() == '\\')
        return path;
    return path + "/";
}

std::string ExtractFilePath(const std::string& fileName)
{
    const std::size_t separator = fileName.find_last_of("/\\");
    // For example, "a/b\c.ini" gives "a/b\", and "c.ini" gives "".
    return separator == std::string::npos ? std::string() : fileName.substr(0, separator + 1);
}

std::string ExtractLongPathName(const std::string& shortPathName)
{
    char resolved[PATH_MAX];
    if (!shortPathName.empty() && ::realpath(shortPathName.c_str(), resolved))
        return resolved;
    return shortPathName;
}

std::string CreateUniqueTempFile(const std::string& dir, const std::string& prefix)
{
    // This counter is shared by every call and thread, and its random start makes names differ
    // between runs.
    static std::atomic<unsigned> counter{std::random_device{}()};
    const std::string folder = GetCorrectPath(dir.empty() ? tempFolder() : dir);
    for (int attempt = 0; attempt < 100; ++attempt) {
        char hex[16];
        // Only the low 20 bits are kept, so a name has at most five hex digits; for example,
        // 0x12345 gives "12345".
        std::snprintf(hex, sizeof hex, "%X", (counter++ ^ static_cast<unsigned>(::getpid())) & 0xFFFFFu);
        const std::string candidate = folder + prefix + hex + ".tmp";
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        // Any error other than an existing name (no permission, no folder) ends the search at
        // once.
        if (errno != EEXIST)
            return {};
    }
    return {};
}

std::string GetTempPathNew(const std::string& tempFilePrefix)
{
    const std::string folder = tempFolder();
    if (!isDirectory(folder))
        return {};
    if (tempFilePrefix.empty())
        return GetCorrectPath(folder);
    return CreateUniqueTempFile(folder, tempFilePrefix);
}

bool CheckDrive(const std::string& path)
{
    if (!isDirectory(path))
        return false;
    const std::string probe = CreateUniqueTempFile(path, "$");
    // True only when the probe was both created and removed.
    return !probe.empty() && ::unlink(probe.c_str()) == 0;
}

bool IsConnectedToInternet()
{
    // Connected when any interface other than loopback is up and running.
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return false;
    bool connected = false;
    for (const ifaddrs* a = list; a && !connected; a = a->ifa_next)
        connected = a->ifa_addr && (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING)
                    && !(a->ifa_flags & IFF_LOOPBACK);
    ::freeifaddrs(list);
    return connected;
}

bool InternetConnect()
{
    return false;
}

void InternetDisconnect() {}

} // namespace talvix
