/*
 * Converts a CP210x bridge's USB identity between the library's calls, display text and checked
 * values. ReadDeviceIdentity fills a DeviceIdentity with only those fields whose library call
 * succeeded. text() and DescribeIdentity turn it into hexadecimal or raw text for the window and
 * the log, and values() completes it with defaults. Going the other way, ParseIdentityField checks
 * one field's text and stores its value into an IdentityValues, and WriteIdentityField sends that
 * one field to the chip. The per-field switches over IdentityField, with its labels and keys, are
 * what tie these paths together.
 */
#include "usbconfig/DeviceIdentity.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/LogText.h"

namespace talvix {

namespace {

// Strips spaces and tabs from both ends only. Other whitespace, such as a newline, stays and later
// fails the hex-digit check.
std::string trimmed(const std::string& text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    const auto begin = std::find_if_not(text.begin(), text.end(), blank);
    // The reverse search's base() points one past the last non-blank character. For all-blank
    // text, such as "  ", begin is text.end() and end is text.begin(), so the comparison below
    // yields an empty string.
    const auto end = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    return begin < end ? std::string(begin, end) : std::string();
}

// The number of up to digits hexadecimal digits, at most max; empty text gives fallback.
std::optional<unsigned> parseHex(const std::string& text, std::size_t digits, unsigned max, unsigned fallback)
{
    const std::string t = trimmed(text);
    if (t.empty())
        return fallback;
    // Length and digit checks come before stoul, so stoul never sees a sign, a "0x" prefix or more
    // digits than fit. Without them, stoul would accept "0x1F" or "-1".
    if (t.size() > digits
        || !std::all_of(t.begin(), t.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        return std::nullopt;
    // At most 4 hex digits, so the value is at most 0xFFFF and fits in unsigned. For example, "
    // 1a2b " trims to "1a2b" and gives 0x1A2B.
    const unsigned value = static_cast<unsigned>(std::stoul(t, nullptr, 16));
    // The range check is separate from the digit count: for maximum power, "FB" has two digits but
    // 0xFB is above MaxMaxPower (0xFA), so it is refused.
    if (value > max)
        return std::nullopt;
    return value;
}

// The message quotes the untrimmed text the user typed, for example: VID: "12345" is not a
// hexadecimal number from 0000 to FFFF.
std::string numberError(IdentityField field, const std::string& text, const std::string& range)
{
    return std::string(IdentityFieldLabel(field)) + " \"" + text + "\" is not a hexadecimal number from " + range + ".";
}

std::string textError(IdentityField field, std::size_t maxLength)
{
    return std::string(IdentityFieldLabel(field)) + " at most " + std::to_string(maxLength)
        + " characters can be written, each a letter, digit, blank or ASCII sign.";
}

// Only bytes 0x20 to 0x7E pass, so a tab, a newline or any non-ASCII byte refuses the whole text.
// An empty text passes.
bool printableAscii(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

} // namespace

const char* IdentityFieldLabel(IdentityField field)
{
    switch (field) {
    case IdentityField::Vid:
        return "VID:";
    case IdentityField::Pid:
        return "PID:";
    case IdentityField::Version:
        return "Version:";
    case IdentityField::SerialNo:
        return "Serial-No.:";
    case IdentityField::Product:
        return "Product:";
    case IdentityField::MaxPower:
        return "Max Power:";
    case IdentityField::SelfPowered:
        return "Self-powered:";
    }
    // Reached only for a value outside the enumerators, such as a cast integer.
    return "";
}

const char* IdentityFieldKey(IdentityField field)
{
    switch (field) {
    case IdentityField::Vid:
        return "vid";
    case IdentityField::Pid:
        return "pid";
    case IdentityField::Version:
        return "release";
    case IdentityField::SerialNo:
        return "serial";
    case IdentityField::Product:
        return "product";
    case IdentityField::MaxPower:
        return "power";
    case IdentityField::SelfPowered:
        return "self-powered";
    }
    return "";
}

// An exact, case-sensitive match against IdentityFieldKey: "release" gives Version, while
// "Release" or "version" gives nullopt.
std::optional<IdentityField> IdentityFieldOfKey(const std::string& key)
{
    for (IdentityField field : AllIdentityFields)
        if (key == IdentityFieldKey(field))
            return field;
    return std::nullopt;
}

std::string DescribeIdentity(const DeviceIdentity& identity, const std::string& separator)
{
    std::string text;
    // This list fixes the listing order, which differs from the write order in AllIdentityFields
    // (serial and product come before release here).
    for (IdentityField field : { IdentityField::Vid, IdentityField::Pid, IdentityField::SerialNo,
             IdentityField::Product, IdentityField::Version, IdentityField::MaxPower, IdentityField::SelfPowered }) {
        // Puts the separator before every entry except the first, so there is no leading or
        // trailing separator.
        text += text.empty() ? "" : separator;
        text += std::string(IdentityFieldKey(field)) + "="
            + (identity.has(field) ? EscapeLogText(identity.text(field)) : "?");
    }
    return text;
}

std::string Hex4(std::uint16_t value)
{
    // Eight bytes hold the four digits and the terminator. The uint16_t is promoted to int for
    // %04X, so 0x10C4 prints "10C4" and 0x00AB prints "00AB".
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

std::string Hex2(std::uint8_t value)
{
    char text[4];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

bool DeviceIdentity::has(IdentityField field) const
{
    switch (field) {
    case IdentityField::Vid:
        return vid.has_value();
    case IdentityField::Pid:
        return pid.has_value();
    case IdentityField::Version:
        return version.has_value();
    case IdentityField::SerialNo:
        return serialNo.has_value();
    case IdentityField::Product:
        return product.has_value();
    case IdentityField::MaxPower:
        return maxPower.has_value();
    case IdentityField::SelfPowered:
        return selfPowered.has_value();
    }
    return false;
}

// Number fields come back in the same upper-case, zero-padded form that OpenDevice puts into the
// edit fields and compares with Hex4(ExpressPid).
std::string DeviceIdentity::text(IdentityField field) const
{
    // An unread field gives "", which is indistinguishable from an empty serial number or product
    // string that was read; has() tells them apart.
    if (!has(field))
        return {};
    switch (field) {
    case IdentityField::Vid:
        return Hex4(*vid);
    case IdentityField::Pid:
        return Hex4(*pid);
    case IdentityField::Version:
        return Hex4(*version);
    case IdentityField::SerialNo:
        return *serialNo;
    case IdentityField::Product:
        return *product;
    case IdentityField::MaxPower:
        return Hex2(*maxPower);
    case IdentityField::SelfPowered:
        return *selfPowered ? "1" : "0";
    }
    return {};
}

// Copies exactly one member and leaves the others as they were. IdentityProgrammer uses this on an
// empty DeviceIdentity to format a single value.
void DeviceIdentity::set(IdentityField field, const IdentityValues& values)
{
    switch (field) {
    case IdentityField::Vid:
        vid = values.vid;
        break;
    case IdentityField::Pid:
        pid = values.pid;
        break;
    case IdentityField::Version:
        version = values.version;
        break;
    case IdentityField::SerialNo:
        serialNo = values.serialNo;
        break;
    case IdentityField::Product:
        product = values.product;
        break;
    case IdentityField::MaxPower:
        maxPower = values.maxPower;
        break;
    case IdentityField::SelfPowered:
        selfPowered = values.selfPowered;
        break;
    }
}

IdentityValues DeviceIdentity::values() const
{
    // Starts from IdentityValues' defaults, so each field that was not read takes its default. For
    // example, an unread VID becomes 0x10C4.
    IdentityValues result;
    result.vid = vid.value_or(result.vid);
    result.pid = pid.value_or(result.pid);
    result.version = version.value_or(result.version);
    result.serialNo = serialNo.value_or(result.serialNo);
    result.product = product.value_or(result.product);
    result.maxPower = maxPower.value_or(result.maxPower);
    result.selfPowered = selfPowered.value_or(result.selfPowered);
    return result;
}

DeviceIdentity ReadDeviceIdentity(Cp210xMfgApi& library, UsbHandle handle)
{
    DeviceIdentity identity;
    // The same variable receives VID, PID and version. Each one is copied into the identity right
    // after its own successful call, so reuse does not mix them.
    std::uint16_t number = 0;
    if (library.CP210x_GetDeviceVid(handle, number) == usbstatus::Success)
        identity.vid = number;
    if (library.CP210x_GetDevicePid(handle, number) == usbstatus::Success)
        identity.pid = number;
    // Texts are taken at the length the library gives, whatever their length.
    std::string text;
    std::uint8_t length = 0;
    if (library.CP210x_GetDeviceSerialNumber(handle, text, length, true) == usbstatus::Success)
        identity.serialNo = text.substr(0, length);
    if (library.CP210x_GetDeviceProductString(handle, text, length, true) == usbstatus::Success)
        identity.product = text.substr(0, length);
    if (library.CP210x_GetDeviceVersion(handle, number) == usbstatus::Success)
        identity.version = number;
    std::uint8_t power = 0;
    if (library.CP210x_GetMaxPower(handle, power) == usbstatus::Success)
        identity.maxPower = power;
    bool self = false;
    if (library.CP210x_GetSelfPower(handle, self) == usbstatus::Success)
        identity.selfPowered = self;
    return identity;
}

// Device numbers are positions in the library's current enumeration and can change between calls.
// The stable device path is matched instead, and a number is valid only until devices next come or
// go.
std::optional<std::uint32_t> FindDeviceNumber(Cp210xMfgApi& library, const std::string& identification)
{
    std::uint32_t count = 0;
    // An empty identification returns at once, without enumerating. A failed count is treated as
    // "not listed".
    if (identification.empty() || library.CP210x_GetNumDevices(count) != usbstatus::Success)
        return std::nullopt;
    for (std::uint32_t number = 0; number < count; ++number) {
        std::string path;
        // A device whose path cannot be read is skipped rather than ending the search.
        if (library.CP210x_GetProductString(number, path, UsbDeviceString::DevicePath) == usbstatus::Success
            && path == identification)
            return number;
    }
    return std::nullopt;
}

// On refusal, values is left unchanged for that field, so a caller can validate every field into
// one IdentityValues and then discard it.
std::string ParseIdentityField(IdentityField field, const std::string& text, IdentityValues& values)
{
    switch (field) {
    case IdentityField::Vid:
    case IdentityField::Pid:
    case IdentityField::Version: {
        // An empty or all-blank text stands for the factory value of that field, for example PID →
        // 0xEA60.
        const unsigned fallback = field == IdentityField::Vid ? DefaultVid
            : field == IdentityField::Pid                     ? VcomPid
                                                              : DefaultVersion;
        const std::optional<unsigned> value = parseHex(text, 4, 0xFFFF, fallback);
        if (!value)
            return numberError(field, text, "0000 to FFFF");
        // Picks the member to write by reference, so the single parse above serves all three
        // 16-bit fields.
        std::uint16_t& target = field == IdentityField::Vid ? values.vid
            : field == IdentityField::Pid                   ? values.pid
                                                            : values.version;
        target = static_cast<std::uint16_t>(*value);
        return {};
    }
    case IdentityField::MaxPower: {
        // Two digits, at most 0xFA, empty gives 0x32. For example, "64" stores 0x64 = 100, that is
        // 200 mA in units of 2 mA.
        const std::optional<unsigned> value = parseHex(text, 2, MaxMaxPower, DefaultMaxPower);
        if (!value)
            return numberError(field, text, "00 to FA (units of 2 mA, at most 500 mA)");
        values.maxPower = static_cast<std::uint8_t>(*value);
        return {};
    }
    case IdentityField::SerialNo:
        // Text fields are not trimmed, so leading and trailing blanks are stored and written as
        // typed. An empty text is accepted and clears the string.
        if (text.size() > Cp210xMfgApi::MaxSerialNumberLength || !printableAscii(text))
            return textError(field, Cp210xMfgApi::MaxSerialNumberLength);
        values.serialNo = text;
        return {};
    case IdentityField::Product:
        if (text.size() > Cp210xMfgApi::MaxProductStringLength || !printableAscii(text))
            return textError(field, Cp210xMfgApi::MaxProductStringLength);
        values.product = text;
        return {};
    case IdentityField::SelfPowered:
        // Only the exact texts "0" and "1" are accepted; " 1" or "true" is refused.
        if (text != "0" && text != "1")
            return std::string(IdentityFieldLabel(field)) + " \"" + text + "\" is neither 0 nor 1.";
        values.selfPowered = text == "1";
        return {};
    }
    return {};
}

UsbStatus WriteIdentityField(Cp210xMfgApi& library, UsbHandle handle, IdentityField field, const IdentityValues& values)
{
    switch (field) {
    case IdentityField::Vid:
        return library.CP210x_SetVid(handle, values.vid);
    case IdentityField::Pid:
        return library.CP210x_SetPid(handle, values.pid);
    case IdentityField::Version:
        return library.CP210x_SetDeviceVersion(handle, values.version);
    case IdentityField::SerialNo:
        return library.CP210x_SetSerialNumber(handle, values.serialNo, true);
    case IdentityField::Product:
        return library.CP210x_SetProductString(handle, values.product, true);
    case IdentityField::MaxPower:
        return library.CP210x_SetMaxPower(handle, values.maxPower);
    case IdentityField::SelfPowered:
        return library.CP210x_SetSelfPower(handle, values.selfPowered);
    }
    // Returned only for a value outside the enumerators; no library call is made.
    return usbstatus::InvalidParameter;
}

} // namespace talvix
