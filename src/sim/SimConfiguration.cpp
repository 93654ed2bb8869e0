/*
 * Builds the configuration bytes a simulated terminal holds by default and decides what it keeps
 * of a received one. defaultConfiguration masks bit 0 of the generation, so 30 and 31 both get the
 * block structure and 29 gets the record text. The record is a zeroed 124-byte buffer rendered as
 * the padded device name, the hex of bytes 10-31, and a second line joining three hex sections.
 * The block structure starts with its own total size, and SimConfiguration::received reads that
 * size back to cut a received file.
 */
#include "sim/SimConfiguration.h"

#include <cstdint>
#include <vector>

namespace talvix::sim {

namespace {

// The byte XModem pads a file's last block with; withoutXModemFill strips trailing runs of it.
constexpr char fillByte = 0x1A;

using Bytes = std::vector<std::uint8_t>;

void putWordLE(Bytes& b, std::size_t at, unsigned value)
{
    b[at] = static_cast<std::uint8_t>(value);
    b[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void putWordBE(Bytes& b, std::size_t at, unsigned value)
{
    b[at] = static_cast<std::uint8_t>(value >> 8);
    b[at + 1] = static_cast<std::uint8_t>(value);
}

// Copies at most size - 1 characters and leaves the rest of the field as the buffer already holds
// it (zero here). For example, "1.05" with size 5 fills four bytes.
void putText(Bytes& b, std::size_t at, const std::string& text, std::size_t size)
{
    for (std::size_t i = 0; i + 1 < size && i < text.size(); ++i)
        b[at + i] = static_cast<std::uint8_t>(text[i]);
}

// Two uppercase digits per byte over [from, to), high nibble first, so a byte 0x41 becomes "41".
std::string hex(const Bytes& b, std::size_t from, std::size_t to)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = from; i < to; ++i) {
        text += digits[b[i] >> 4];
        text += digits[b[i] & 0xF];
    }
    return text;
}

// The record below generation 30 (hardware at 0, software 1 at 32, 2 at 100, 3 at 116) as its
// two lines of text.
std::string recordConfiguration(const SimTerminalConfig& config)
{
    Bytes b(124, 0);
    // Truncated or space-padded to exactly 10 characters, so "ABC" becomes "ABC       ". The same
    // text opens the first line.
    std::string name = config.deviceName.substr(0, 10);
    name.resize(10, ' ');
    for (std::size_t i = 0; i < 10; ++i)
        b[i] = static_cast<std::uint8_t>(name[i]);
    b[10] = 1; // 512 kByte
    b[12] = 2; // scanner
    b[13] = 0x41; // display BT 21603, light on
    b[14] = 64; // 4 x 16
    b[15] = 1;
    b[16] = 32;
    const std::size_t sw1 = 32, sw2 = 100, sw3 = 116;
    b[sw1 + 18] = 0x88; // Code 39, Codabar
    b[sw1 + 19] = 0x48; // 2/5 interleaved and standard
    b[sw1 + 20] = 0x8C; // EAN 13, EAN 8, UPC-A
    b[sw1 + 21] = 0x10; // Code 128
    b[sw1 + 22] = 14;
    b[sw1 + 31] = 20;
    b[sw1 + 46] = 6; // 19200
    b[sw1 + 49] = 1;
    b[sw1 + 53] = 0x04; // PROT/RF
    b[sw1 + 57] = 2;
    b[sw1 + 61] = 1;
    b[sw1 + 63] = 3;
    b[sw1 + 65] = 3; // Deutschland
    b[sw1 + 66] = 1; // Deutsch
    putWordBE(b, sw2 + 0, 300);
    putWordBE(b, sw2 + 2, 1000);
    putWordBE(b, sw2 + 4, 500);
    b[sw2 + 7] = 64;
    b[sw2 + 8] = 64;
    putWordBE(b, sw2 + 10, 300);
    b[sw2 + 12] = 73; // article and quantity
    b[sw2 + 14] = 1;
    putWordBE(b, sw3 + 0, 30);
    b[sw3 + 2] = ',';
    b[sw3 + 3] = ';';
    b[sw3 + 6] = 0x41;
    std::string text(name);
    // First line: 10 name characters plus 22 bytes as 44 digits. Second line: 67 + 15 + 7 bytes as
    // 178 digits.
    text += hex(b, 10, 32) + "\r\n";
    text += hex(b, sw1, sw1 + 67) + hex(b, sw2, sw2 + 15) + hex(b, sw3, sw3 + 7) + "\r\n";
    return text;
}

// The block structure from generation 30 on: information header (12 bytes), device (63),
// keyboard (87), sound (5) and display (16) blocks.
std::string blockConfiguration(const SimTerminalConfig& config)
{
    // Offsets follow from the block lengths: device at 12, keyboard at 75, sound at 162, display
    // at 167, total 183 bytes.
    const std::size_t dev = 12, keyboard = dev + 63, sound = keyboard + 87, display = sound + 5, size = display + 16;
    Bytes b(size, 0);
    // The total size comes first, low byte first; received() relies on it to find the end of the
    // structure.
    putWordLE(b, 0, static_cast<unsigned>(size));
    putText(b, 3, "OS30A", 6);
    putText(b, 8, "1.05", 5);

    putWordLE(b, dev, 0x0101);
    b[dev + 2] = 63;
    b[dev + 3] = 2; // layout generation of the device block
    std::string serial = config.serialNumber;
    // Short serial numbers get leading zeros up to six digits, so "42" becomes "000042". Longer
    // ones are copied as far as the 9-byte field allows.
    if (serial.size() < 6)
        serial.insert(0, 6 - serial.size(), '0');
    putText(b, dev + 4, serial, 9);
    putText(b, dev + 13, config.deviceName, 21);
    b[dev + 34] = 1;
    putWordLE(b, dev + 53, 300);
    putWordLE(b, dev + 55, 30);
    putWordLE(b, dev + 57, 45000); // 15.03.2023
    putWordLE(b, dev + 59, 1200);
    b[dev + 61] = 1;
    b[dev + 62] = 1; // 19200

    putWordLE(b, keyboard, 0x0201);
    b[keyboard + 2] = 87;
    b[keyboard + 3] = 1;
    putWordLE(b, keyboard + 4, 500);
    putWordLE(b, keyboard + 6, 100);
    b[keyboard + 8] = 1;
    b[keyboard + 11] = 0x3F;
    b[keyboard + 12] = 0x01;
    b[keyboard + 13] = 0x07;
    putWordLE(b, keyboard + 14, 0xFFFF);
    for (std::size_t i = 0; i < 32; ++i) {
        b[keyboard + 22 + i] = static_cast<std::uint8_t>(0x30 + i);
        b[keyboard + 54 + i] = static_cast<std::uint8_t>(0x60 + i);
    }

    putWordLE(b, sound, 0x0301);
    b[sound + 2] = 5;
    putWordLE(b, sound + 3, 3);

    putWordLE(b, display, 0x0401);
    b[display + 2] = 16;
    putWordLE(b, display + 3, 12);
    b[display + 5] = 1;
    b[display + 8] = 1;
    putWordLE(b, display + 9, 100);
    putWordLE(b, display + 12, 128);
    putWordLE(b, display + 14, 64);
    return std::string(b.begin(), b.end());
}

} // namespace

std::string defaultConfiguration(const SimTerminalConfig& config)
{
    return (config.generation & ~1) >= 30 ? blockConfiguration(config) : recordConfiguration(config);
}

std::string withoutXModemFill(const std::string& file)
{
    // Empty input or input made only of fill bytes gives the empty string. "AB\x1A\x1A" gives
    // "AB", and a real trailing 0x1A is removed as well.
    const std::size_t end = file.find_last_not_of(fillByte);
    return end == std::string::npos ? std::string() : file.substr(0, end + 1);
}

std::string SimConfiguration::bytes(const SimTerminalConfig& config) const
{
    // A set or received configuration wins. Otherwise the default is rebuilt on every call from
    // the current config, so a changed device name or serial number shows up.
    return bytes_ ? *bytes_ : defaultConfiguration(config);
}

void SimConfiguration::received(const std::string& file, int generation)
{
    if ((generation & ~1) >= 30 && file.size() >= 2) {
        // Example: first bytes 0xB7 0x00 give a size of 183.
        const std::size_t size
            = static_cast<std::uint8_t>(file[0]) | static_cast<std::size_t>(static_cast<std::uint8_t>(file[1])) << 8;
        // The size must cover at least the 12-byte information header and fit inside the file;
        // only then are the XModem fill bytes after it cut off exactly.
        if (size >= 12 && size <= file.size()) {
            bytes_ = file.substr(0, size);
            return;
        }
    }
    // Below generation 30, or when the size field does not fit, only trailing fill bytes are
    // removed.
    bytes_ = withoutXModemFill(file);
}

} // namespace talvix::sim
