#pragma once
// The USB identity of a CP210x bridge as the configurator shows and writes it: its seven fields,
// in the order they are written, their texts (vendor id, product id and version as four
// hexadecimal digits, maximum power as two, in units of 2 mA; serial number and product string as
// ASCII text) and the values those texts stand for.
//
// A field's text is refused unless it can be written as it stands: hexadecimal digits only,
// within the field's range, texts of printable ASCII within the chip's lengths. Only an empty
// number field stands for its default (vendor id 0x10C4, product id 0xEA60, version 0x0100,
// maximum power 0x32), so clearing a field is the way back to the factory value.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/Cp210xMfgApi.h"

namespace talvix {

// In the order the fields are written.
enum class IdentityField { Vid, Pid, Version, SerialNo, Product, MaxPower, SelfPowered };
inline constexpr std::array<IdentityField, 7> AllIdentityFields { IdentityField::Vid, IdentityField::Pid,
    IdentityField::Version, IdentityField::SerialNo, IdentityField::Product, IdentityField::MaxPower,
    IdentityField::SelfPowered };

// The label of a field in the window ("VID:", "Serial-No.:" ...).
const char* IdentityFieldLabel(IdentityField field);
// Its key on the command line and in listings: vid, pid, release, serial, product, power,
// self-powered.
const char* IdentityFieldKey(IdentityField field);
std::optional<IdentityField> IdentityFieldOfKey(const std::string& key);

inline constexpr std::uint16_t DefaultVid = 0x10C4;
inline constexpr std::uint16_t VcomPid = 0xEA60;
inline constexpr std::uint16_t ExpressPid = 0xEA61;
inline constexpr std::uint16_t DefaultVersion = 0x0100;
inline constexpr std::uint8_t DefaultMaxPower = 0x32;
// USB 2.0 allows a device 500 mA at most.
inline constexpr std::uint8_t MaxMaxPower = 0xFA;

// A complete identity, as written.
struct IdentityValues {
    std::uint16_t vid = DefaultVid;
    std::uint16_t pid = VcomPid;
    std::uint16_t version = DefaultVersion;
    std::string serialNo;
    std::string product;
    std::uint8_t maxPower = DefaultMaxPower;
    bool selfPowered = false;
    bool operator==(const IdentityValues&) const = default;
};

// An identity as read from a device: a field whose call failed is empty.
struct DeviceIdentity {
    std::optional<std::uint16_t> vid;
    std::optional<std::uint16_t> pid;
    std::optional<std::uint16_t> version;
    std::optional<std::string> serialNo;
    std::optional<std::string> product;
    std::optional<std::uint8_t> maxPower;
    std::optional<bool> selfPowered;

    bool has(IdentityField field) const;
    // The field's text, empty when it was not read; the self-powered flag as "0" or "1".
    std::string text(IdentityField field) const;
    // Takes field's value from values.
    void set(IdentityField field, const IdentityValues& values);
    // The values read; the default of each field that was not.
    IdentityValues values() const;
    bool operator==(const DeviceIdentity&) const = default;
};

// Every field as key=value, in the order vid, pid, serial, product, release, power, self-powered,
// joined by separator; "?" for a field not read; bytes below 32 or above 127 of a text as "[hh]".
std::string DescribeIdentity(const DeviceIdentity& identity, const std::string& separator);

// Reads each field of the open device, each only when its call succeeds.
DeviceIdentity ReadDeviceIdentity(Cp210xMfgApi& library, UsbHandle handle);

// The device number the library gives the identification now; empty when it is not listed.
std::optional<std::uint32_t> FindDeviceNumber(Cp210xMfgApi& library, const std::string& identification);

std::string Hex4(std::uint16_t value);
std::string Hex2(std::uint8_t value);

// Puts the value that text stands for into field's member of values; returns why it cannot be
// written ("VID: ..."), empty when it can. The self-powered flag takes "0" or "1".
std::string ParseIdentityField(IdentityField field, const std::string& text, IdentityValues& values);

// Writes field's value from values into the open device.
UsbStatus WriteIdentityField(
    Cp210xMfgApi& library, UsbHandle handle, IdentityField field, const IdentityValues& values);

} // namespace talvix
