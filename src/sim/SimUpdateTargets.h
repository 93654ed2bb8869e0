#pragma once
// What a simulated terminal learns from a program it was given: the names and versions the new
// program carries. A program image names itself with what-strings, "@(#)" followed by the
// five-character program name, a blank and the version "d.dd" ("@(#)SCAN1 1.24"), as firmware
// images carry their identification; a combination image carries one for the operating system
// and one for the application. The terminal then reports the versions of the program it runs.

#include <string>
#include <string_view>
#include <vector>

#include "sim/SimTerminalConfig.h"

namespace talvix::sim {

struct ProgramIdentity {
    std::string name; // five characters
    std::string version; // "1.24"
    friend bool operator==(const ProgramIdentity&, const ProgramIdentity&) = default;
};

// Every what-string in image, in order.
std::vector<ProgramIdentity> programIdentities(std::string_view image);

// The program name a version text shows ("SCAN1" of " SCAN1 1.23" or "SCAN1 1.23").
std::string programName(std::string_view versionText);

// Puts each identity of image into the text (AP or OS) that shows the same program name, in the
// form of the terminal's generation (a leading blank below 40). True when a text changed.
bool takeNewVersions(SimTerminalConfig& config, std::string_view image);

} // namespace talvix::sim
