/*
 * Reads a configuration file whole through a descriptor, up to a byte limit, and writes one by
 * staging the bytes in a sibling file that is renamed over the target. Both report failure as text
 * built from the path and the errno of the failing call. Reading and writing share no state, so
 * they may be called in any order.
 */
#include "maintenance/ConfigFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "station/FileIo.h"

namespace talvix {

namespace {

std::string systemError(const std::string& path)
{
    return path + ": " + std::strerror(errno);
}

} // namespace

FileBytes readConfigBytes(const std::string& path, std::size_t limit, bool wholeFile)
{
    const UniqueFd fd = openRegularForReading(path);
    if (!fd)
        return { std::nullopt, systemError(path) };
    std::string bytes;
    char buffer[4096];
    // One byte beyond the limit tells a file that is too long.
    const std::size_t want = wholeFile ? limit + 1 : limit;
    // Without wholeFile the loop stops at exactly limit bytes, so the size check below never fires
    // and a longer file is cut to its first limit bytes.
    while (bytes.size() < want) {
        const ssize_t got = ::read(fd.get(), buffer, std::min(sizeof buffer, want - bytes.size()));
        // A read interrupted by a signal is retried, not reported.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return { std::nullopt, systemError(path) };
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    if (bytes.size() > limit)
        return { std::nullopt, path + ": longer than " + std::to_string(limit) + " bytes, not a configuration file" };
    return { std::move(bytes), {} };
}

std::string writeConfigBytes(const std::string& path, const std::string& bytes)
{
    const std::string staging = path + ".~cf";
    UniqueFd fd = openRegularForWriting(staging, O_CREAT | O_TRUNC);
    if (!fd)
        return systemError(path);
    // The staged file is closed before the rename, and a false result from close aborts the write
    // just as a short write does.
    const bool written = writeAll(fd.get(), bytes.data(), bytes.size()) && fd.close();
    if (!written || ::rename(staging.c_str(), path.c_str()) != 0) {
        // The message is built before unlink runs, since unlink could change errno; the staging
        // file is then removed and the target is left untouched.
        const std::string error = systemError(path);
        ::unlink(staging.c_str());
        return error;
    }
    return {};
}

} // namespace talvix
