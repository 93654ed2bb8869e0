#pragma once
// The configuration of terminals below generation 30: the 124-byte record TConfigBuf and its
// file, two lines of text.
//
// TConfigBuf = THWConfigBuf (32 bytes at 0) + TSWConfigBuf1 (67 at 32) + one alignment byte +
// TSWConfigBuf2 (16 at 100) + TSWConfigBuf3 (8 at 116). The 16-bit times are stored high byte
// first. The file:
//   line 1: the 10 characters of DevName, then bytes 10..31 as 44 hexadecimal digits;
//   line 2: TSWConfigBuf1, bytes 0..14 of TSWConfigBuf2 and 0..6 of TSWConfigBuf3 as 178 digits.
// Lines end with CR LF (CR, LF and CR LF are all read as line ends), digits are written in upper
// case and read in either. A shorter line 1 fills fewer bytes (the rest stay 0); whatever follows
// the 178 digits of line 2, and any further line, is ignored, so a file received by XModem with
// its fill bytes reads as the terminal sent it. The alignment bytes (99, 115, 123) are not in the
// file and stay 0.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace talvix {

inline constexpr std::size_t ConfigBufSize = 124;
using TConfigBuf = std::array<std::uint8_t, ConfigBufSize>;

// Where the sub-records start.
inline constexpr std::size_t HWConfigBuf = 0;
inline constexpr std::size_t SWConfigBuf1 = 32;
inline constexpr std::size_t SWConfigBuf2 = 100;
inline constexpr std::size_t SWConfigBuf3 = 116;

inline constexpr std::size_t DevNameSize = 10;
// What the file carries of each sub-record.
inline constexpr std::size_t SWConfigBuf1FileBytes = 67;
inline constexpr std::size_t SWConfigBuf2FileBytes = 15;
inline constexpr std::size_t SWConfigBuf3FileBytes = 7;
inline constexpr std::size_t Line2Bytes = SWConfigBuf1FileBytes + SWConfigBuf2FileBytes + SWConfigBuf3FileBytes;

// No configuration file of this format comes near this size.
inline constexpr std::size_t ConfigFileLimit = 64 * 1024;

// All zeros with DevName "none" and six blanks.
TConfigBuf ClearedConfigBuf();

struct ConfigRecordRead {
    std::optional<TConfigBuf> record; // nothing when the text is not a configuration
    std::string error; // why not
};

ConfigRecordRead parseConfigRecord(std::string_view text);
std::string formatConfigRecord(const TConfigBuf& record);

} // namespace talvix
