#pragma once
// A program looked up like a shell does, with the system folders a non-root PATH may lack.

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

namespace talvix::test {

inline std::optional<std::string> FindProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(std::string(path ? path : "") + ":/usr/sbin:/sbin:/usr/bin");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && ::access((folder + "/" + name).c_str(), X_OK) == 0)
            return folder + "/" + name;
    return std::nullopt;
}

} // namespace talvix::test
