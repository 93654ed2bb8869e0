#pragma once
// Motorola S-record program files for the M16C boot monitor, as pure functions over text.
//
// The monitor takes S2 records (24-bit addresses) inside its flash areas: 0xA0000-0xBFFFF,
// 0xC0000-0xCFFFF and 0xD0000-0xFFFFF, each selected for erasing by bits of a flash-block
// selection word. Since the terminal's flash is its only program, a file is checked as a whole
// before anything is erased: a file the monitor would get only part of, or garbled, is refused.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvix {

// Each pair of hexadecimal digits as one byte (an odd last digit is ignored); nothing when a pair
// is not hexadecimal.
std::optional<std::string> HexToBinary(std::string_view s);
// The 8-bit sum of the bytes negated in two's complement, as two upper-case hexadecimal digits.
std::string MonitorCheckSum(std::string_view s);
// Every ESC (0x1B) byte followed by an added "[" (0x5B).
std::string EscStuffed(std::string_view data);
// value as `digits` upper-case hexadecimal digits (the low digits when it has more).
std::string HexDigits(std::uint32_t value, int digits);

// The bits the sixth character of an S2 record adds to the flash-block selection word.
std::uint16_t FlashAreaBits(char addressDigit);
// CheckDateiFlashArea: the selection word for the S2 records among lines.
std::uint16_t CheckDateiFlashArea(const std::vector<std::string>& lines);
// The selection word with the debug marker of the key file: every block.
inline constexpr std::uint16_t AllFlashBlocks = 0x3FFC;

// The lines of a text file without their line ends; nothing when it cannot be read.
std::optional<std::vector<std::string>> ReadTextLines(const std::string& FileName);

// Why a program file is refused, with the 1-based line it was found in (0: the file as a whole).
struct ProgramFileFault {
    int line = 0;
    std::string reason;
};
// Checks every record: "S" with a type digit, hexadecimal pairs, the byte count, the checksum;
// S2 data inside the flash areas; no S1 or S3 data (the monitor would never get them); S0 only
// before the data; at least one S2 record and an S8 record after the last one. Empty lines are
// allowed (the download skips them).
std::optional<ProgramFileFault> CheckProgramFile(const std::vector<std::string>& lines);

} // namespace talvix
