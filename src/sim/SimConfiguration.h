#pragma once
// The configuration a simulated terminal holds, in the format of its generation: below 30 the
// 124-byte record as two lines of hexadecimal text, from 30 on the little-endian block structure
// (information header, device, keyboard, sound and display blocks). The terminal sends it on
// "XDC" and replaces it with what "XLC" brings, so that a test reads back exactly what it wrote.
//
// The simulator builds and reads these bytes on its own, without the station's format code, so
// it stays an independent peer.

#include <optional>
#include <string>

#include "sim/SimTerminalConfig.h"

namespace talvix::sim {

// What a terminal of config.generation holds when nobody gave it a configuration: plausible
// settings with its device name and serial number.
std::string defaultConfiguration(const SimTerminalConfig& config);

// What the terminal keeps of a file received by XModem, whose last block is filled with 0x1A:
// the file without its trailing fill bytes.
std::string withoutXModemFill(const std::string& file);

class SimConfiguration {
public:
    // The configuration held; the default of the generation until one was set or received.
    std::string bytes(const SimTerminalConfig& config) const;
    void set(std::string bytes) { bytes_ = std::move(bytes); }
    // A configuration received by "XLC": from generation 30 on the block structure up to its size
    // (the first two bytes, low byte first) when that fits the file, else the file without its
    // fill bytes.
    void received(const std::string& file, int generation);

private:
    std::optional<std::string> bytes_;
};

} // namespace talvix::sim
