#pragma once
// The COM ports a port dialog offers: every number 1 to 50 whose device (section "ComPorts" of
// the settings, else the fixed table) is there, in order. A port counts when it opens, when
// another program holds it, and when it is closed to this user; the last is offered with the
// group that grants access instead of being left out without a word. Each entry carries its
// device path, the /dev/serial/by-id names that lead to it and what the system says about it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/TextLookup.h"
#include "port/ComPortNames.h"
#include "port/SerialDevice.h"
#include "port/SerialPortDetails.h"

namespace talvix {

struct ComPortEntry {
    std::uint16_t number = 0;
    std::string path;
    SerialDevice::Presence presence = SerialDevice::Presence::Available;
    std::string accessGroup; // for a port closed to this user
    SerialPortDetails details;

    // "COM" + number, the form the number is read back from.
    std::string name() const { return "COM" + std::to_string(number); }
    // The name with the device path, the by-id names and a note on a port in use or closed.
    std::string displayText(const TextLookup& GetText) const;
    // The system's description and USB identity, for a tool tip.
    std::string description() const;
};

using ComPortLister = std::function<std::vector<ComPortEntry>()>;

std::vector<ComPortEntry> ListComPorts(const ComPortNames& names);

} // namespace talvix
