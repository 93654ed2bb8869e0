#pragma once
// Program files for the tests, written from a byte image as an M16C linker writes them: an S0
// header, S2 records of recordBytes data bytes each with their checksums, an S8 end record.

#include <cstdint>
#include <string>
#include <vector>

namespace talvix::test {

inline std::string hexByte(unsigned value)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    return { hex[(value >> 4) & 0xF], hex[value & 0xF] };
}

// One record: type, address bytes (big-endian, addressBytes of them) and data, with count and
// checksum.
inline std::string sRecord(char type, std::uint32_t address, int addressBytes, const std::string& data)
{
    const unsigned count = static_cast<unsigned>(addressBytes + data.size() + 1);
    unsigned sum = count;
    std::string line = std::string("S") + type + hexByte(count);
    for (int i = addressBytes - 1; i >= 0; --i) {
        const unsigned b = (address >> (8 * i)) & 0xFF;
        sum += b;
        line += hexByte(b);
    }
    for (char c : data) {
        sum += static_cast<unsigned char>(c);
        line += hexByte(static_cast<unsigned char>(c));
    }
    return line + hexByte(~sum & 0xFF);
}

inline std::vector<std::string> sRecordLines(const std::string& image, std::uint32_t address,
    std::size_t recordBytes = 16, const std::string& header = "PROGRAM")
{
    std::vector<std::string> lines { sRecord('0', 0, 2, header) };
    for (std::size_t at = 0; at < image.size(); at += recordBytes)
        lines.push_back(sRecord('2', address + static_cast<std::uint32_t>(at), 3, image.substr(at, recordBytes)));
    lines.push_back(sRecord('8', address, 3, ""));
    return lines;
}

inline std::string joinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// A program image of size bytes that names itself (what-strings) and holds every byte value,
// ESC among them.
inline std::string programImage(std::size_t size, const std::string& identity)
{
    std::string image;
    image.reserve(size);
    for (const std::string& id : { identity })
        image += "@(#)" + id + '\0';
    for (std::size_t i = 0; image.size() < size; ++i)
        image.push_back(static_cast<char>((i * 7 + 3) & 0xFF));
    image.resize(size);
    return image;
}

} // namespace talvix::test
