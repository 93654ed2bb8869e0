#pragma once
// Reading and writing the configuration files of both editors as whole byte strings.
//
// A configuration file is small, so it is read at once, up to a limit that no configuration
// reaches; anything larger is not a configuration and is refused unread. Writing goes to a new
// file beside the target that is renamed over it only when every byte is on disk, so a failed
// write leaves the former file whole.

#include <cstddef>
#include <optional>
#include <string>

namespace talvix {

struct FileBytes {
    std::optional<std::string> bytes; // nothing when the file could not be read
    std::string error; // why, when it could not
};

// The first limit bytes of a regular file; with wholeFile, a longer file is refused.
FileBytes readConfigBytes(const std::string& path, std::size_t limit, bool wholeFile);
// Empty on success, else why the file could not be written.
std::string writeConfigBytes(const std::string& path, const std::string& bytes);

} // namespace talvix
