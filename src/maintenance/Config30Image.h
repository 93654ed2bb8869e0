#pragma once
// The configuration of generation 30 to 39: an information header and four blocks, each block
// carrying its identifier and its own size, all numbers low byte first, 1024 bytes at most.
//
//   0            TInfoBuf      12 bytes: Size (dbyte, the whole configuration), Save, ProgId[5],
//                              Version[4]
//   12           TDevBuf       ID (dbyte), Size (byte, the block with this header), fields...
//   then         TKeyboardBuf  the same header, fields...
//   then         TSoundBuf
//   then         TDisplayBuf
//
// A file holds TInfoBuf.Size bytes; bytes beyond them (a received file's XModem fill) are not
// part of it. A file is taken only when every size fits: Size within the bytes read and 1024,
// each block inside Size and large enough for the fields the editor shows of it, so that no
// field is ever read or written outside its block. What lies after the display block within Size
// is kept as it is.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace talvix {

inline constexpr std::size_t Config30BufferSize = 1024;
inline constexpr std::size_t InfoBufSize = 12;
// The smallest block that holds the fields the editor shows: the device block up to
// BatCapacity, the keyboard block up to AlphaMode, the sound block up to Volume, the display
// block up to RowPixel.
inline constexpr std::size_t MinDevBufSize = 61;
inline constexpr std::size_t MinKeyboardBufSize = 87;
inline constexpr std::size_t MinSoundBufSize = 5;
inline constexpr std::size_t MinDisplayBufSize = 16;

// Where each block starts (the block pointers of the window).
struct Config30Layout {
    std::size_t InfoBufPnt = 0;
    std::size_t DevBufPnt = InfoBufSize;
    std::size_t KeyboardBufPnt = 0;
    std::size_t SoundBufPnt = 0;
    std::size_t DisplayBufPnt = 0;
    std::size_t Size = 0; // TInfoBuf.Size
    std::size_t DevSize = 0; // TDevBuf.Size
};

struct Config30Image {
    std::array<std::uint8_t, Config30BufferSize> ConfigBuffer {};
    Config30Layout layout;

    // The configuration as its file holds it: the first Size bytes.
    std::string fileBytes() const;
    // The device block's layout generation (Typ, byte 15 of the file).
    std::uint8_t DevTyp() const { return ConfigBuffer[layout.DevBufPnt + 3]; }
};

struct Config30Read {
    std::optional<Config30Image> image; // nothing when the bytes are not a configuration
    std::string error; // why not
};

// The bytes read from a file (at most the first 1024 are looked at).
Config30Read parseConfig30(std::string_view bytes);

} // namespace talvix
