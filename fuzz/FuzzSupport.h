#pragma once
// What the fuzz targets share: the reader of the fuzz input (LLVM's FuzzedDataProvider), one
// scratch folder per process that each input gets empty, and the checks that turn a broken
// promise into a finding.
//
// A finding prints what was expected and what happened, then aborts; libFuzzer reports the abort
// as a crash and keeps the input that caused it. Checks take their message as a callable, so a
// passing check costs no string building in the hot loop.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/TempDir.h"

namespace talvix::fuzz {

[[noreturn]] inline void finding(const std::string& what)
{
    std::fprintf(stderr, "\n*** finding: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

template <typename Message> void check(bool holds, Message&& message)
{
    if (!holds)
        finding(message());
}

// Bytes shown readably in a finding: printable ASCII as it is, everything else as \xHH.
inline std::string shown(std::string_view bytes)
{
    std::string out = "\"";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
            out += c;
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        }
    }
    return out + "\"";
}

inline void checkEqual(std::string_view actual, std::string_view expected, std::string_view what)
{
    if (actual != expected)
        finding(std::string(what) + "\n  expected " + shown(expected) + "\n  actual   " + shown(actual));
}

// The process's scratch folder, emptied for each input: no run sees the files of the one before,
// and what a run leaves behind can be checked against what it was allowed to write.
inline const std::string& freshScratch()
{
    static const test::TempDir folder;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        std::filesystem::remove_all(entry.path());
    return folder.path();
}

// Everything below folder, as paths relative to it, in a stable order.
inline std::vector<std::string> filesBelow(const std::string& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        found.push_back(std::filesystem::relative(entry.path(), folder).string());
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace talvix::fuzz
