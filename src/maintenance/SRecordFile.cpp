/*
 * Helpers for S-record program files: hex conversion, the monitor's checksum and ESC stuffing,
 * flash-area bits, line reading and a full check of a program file. CheckProgramFile decodes each
 * line with HexToBinary and checks its byte count and checksum. It keeps two flags, data seen and
 * end seen, to enforce the order of records. Faults carry the 1-based line number, or 0 for faults
 * of the whole file.
 */
#include "maintenance/SRecordFile.h"

#include <fstream>

#include "maintenance/HexDigit.h"

namespace talvix {
namespace {

std::uint32_t bigEndian(std::string_view bytes)
{
    std::uint32_t value = 0;
    for (char b : bytes)
        value = value << 8 | static_cast<unsigned char>(b);
    return value;
}

bool insideFlash(std::uint32_t first, std::uint32_t last)
{
    // The allowed flash span is 0xA0000 to 0xFFFFF, and both the first and the last byte must lie
    // inside it.
    return first >= 0xA0000 && last <= 0xFFFFF && first <= last;
}

ProgramFileFault fault(std::size_t index, std::string reason)
{
    // Converts the 0-based vector index into a 1-based line number.
    return { static_cast<int>(index + 1), std::move(reason) };
}

} // namespace

std::optional<std::string> HexToBinary(std::string_view s)
{
    std::string bytes;
    bytes.reserve(s.size() / 2);
    // A trailing odd character is ignored: "ABC" gives the single byte 0xAB.
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        const int high = hexValue(s[i]);
        const int low = hexValue(s[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(static_cast<char>(high << 4 | low));
    }
    return bytes;
}

std::string MonitorCheckSum(std::string_view s)
{
    unsigned sum = 0;
    for (char c : s)
        sum += static_cast<unsigned char>(c);
    // The checksum makes data plus checksum sum to 0 modulo 256. For example, a sum of 0x1F4
    // leaves 244, and 256 - 244 gives "0C". The outer % 256 turns an exact multiple of 256 into
    // "00" rather than 256.
    return HexDigits((256 - sum % 256) % 256, 2);
}

std::string EscStuffed(std::string_view data)
{
    std::string out;
    out.reserve(data.size() + data.size() / 16);
    for (char c : data) {
        out.push_back(c);
        if (c == '\x1B')
            out.push_back('[');
    }
    return out;
}

std::string HexDigits(std::uint32_t value, int digits)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out(static_cast<std::size_t>(digits), '0');
    // Fills the digits from the right and drops higher bits: HexDigits(0x12345, 4) gives "2345".
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        out[static_cast<std::size_t>(i)] = hex[value & 0xF];
    return out;
}

std::uint16_t FlashAreaBits(char addressDigit)
{
    switch (addressDigit) {
    case 'D':
    case 'E':
    case 'F':
        return 0x3FFC;
    case 'C':
        return 0x0800;
    case 'A':
    case 'B':
        return 0x3000;
    default:
        return 0;
    }
}

std::uint16_t CheckDateiFlashArea(const std::vector<std::string>& lines)
{
    std::uint16_t word = 0;
    for (const std::string& line : lines)
        if (line.size() >= 6 && line[1] == '2')
            word |= FlashAreaBits(line[5]);
    return word;
}

std::optional<std::vector<std::string>> ReadTextLines(const std::string& FileName)
{
    std::ifstream in(FileName, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // Strips CR, blanks and tabs, so files with CRLF line ends decode the same as files with
        // LF.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        lines.push_back(std::move(line));
    }
    // Only a hard read error rejects the file; reaching end of file is the normal way the loop
    // ends.
    if (in.bad())
        return std::nullopt;
    return lines;
}

std::optional<ProgramFileFault> CheckProgramFile(const std::vector<std::string>& lines)
{
    bool dataSeen = false;
    bool endSeen = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.empty())
            continue;
        if (line.size() < 4 || line[0] != 'S' || line[1] < '0' || line[1] > '9')
            return fault(i, "not an S-record");
        const auto bytes = HexToBinary(std::string_view(line).substr(2));
        // Needs an even length because HexToBinary would silently drop a last odd digit.
        if (!bytes || line.size() % 2 != 0)
            return fault(i, "not hexadecimal");
        const auto count = static_cast<unsigned char>((*bytes)[0]);
        // The count covers address, data and checksum bytes, so the decoded line holds count + 1
        // bytes, including the count byte itself.
        if (count + 1u != bytes->size())
            return fault(i, "byte count wrong");
        unsigned sum = 0;
        for (char b : *bytes)
            sum += static_cast<unsigned char>(b);
        // The checksum byte is the ones' complement of the other bytes' sum, so all bytes together
        // must sum to 0xFF.
        if ((sum & 0xFF) != 0xFF)
            return fault(i, "checksum wrong");
        const char type = line[1];
        // After S8, only the count records S5 and S6 may follow.
        if (endSeen && type != '5' && type != '6')
            return fault(i, "record after the end record");
        switch (type) {
        case '0':
            if (dataSeen)
                return fault(i, "header record inside the data");
            break;
        case '2': {
            if (count < 4)
                return fault(i, "byte count wrong");
            const std::uint32_t address = bigEndian(std::string_view(*bytes).substr(1, 3));
            // There are count - 4 data bytes. For count 0x14 at 0xA0000, the 16 bytes end at
            // 0xA000F. An empty record checks only its start address.
            if (!insideFlash(address, address + count - 4 - (count > 4 ? 1 : 0)))
                return fault(i, "address outside the flash");
            dataSeen = true;
            break;
        }
        case '1':
        case '3':
            return fault(i, "data record without a 24-bit address");
        case '8':
            if (!dataSeen)
                return fault(i, "end record before any data");
            endSeen = true;
            break;
        case '5':
        case '6':
            break;
        default:
            return fault(i, "record type not allowed");
        }
    }
    // Faults of the whole file carry line number 0.
    if (!dataSeen)
        return ProgramFileFault { 0, "no program data" };
    if (!endSeen)
        return ProgramFileFault { 0, "end record missing" };
    return std::nullopt;
}

} // namespace talvix
