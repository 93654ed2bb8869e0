/*
 * Checks raw file bytes before they become a Config30Image. The little-endian Size at offset 0
 * must cover the 12-byte header and fit the bytes read. The four blocks are then walked back to
 * back, each taking its length from its own third byte. The first failed check returns no image
 * with a message. Otherwise the result carries the block pointers, DevSize and a buffer zeroed
 * past Size.
 */
#include "maintenance/Config30Image.h"

#include <algorithm>

namespace talvix {

namespace {

// name is used only in messages; minSize is the smallest block length accepted.
struct BlockCheck {
    const char* name;
    std::size_t minSize;
};

} // namespace

std::string Config30Image::fileBytes() const
{
    return std::string(ConfigBuffer.begin(), ConfigBuffer.begin() + static_cast<std::ptrdiff_t>(layout.Size));
}

Config30Read parseConfig30(std::string_view bytes)
{
    // Limits the copy to what ConfigBuffer holds.
    bytes = bytes.substr(0, Config30BufferSize);
    if (bytes.size() < InfoBufSize)
        return { std::nullopt,
            "the file holds " + std::to_string(bytes.size()) + " bytes, less than the information header" };
    Config30Image image;
    std::copy(bytes.begin(), bytes.end(), image.ConfigBuffer.begin());
    const auto& b = image.ConfigBuffer;
    Config30Layout& l = image.layout;
    // Low byte first: bytes 0x2C 0x01 give 300.
    l.Size = static_cast<std::size_t>(b[0] | b[1] << 8);
    if (l.Size < InfoBufSize || l.Size > bytes.size())
        return { std::nullopt,
            "the configuration size " + std::to_string(l.Size) + " does not fit the " + std::to_string(bytes.size())
                + " bytes read" };

    static constexpr BlockCheck blocks[] = { { "device", MinDevBufSize }, { "keyboard", MinKeyboardBufSize },
        { "sound", MinSoundBufSize }, { "display", MinDisplayBufSize } };
    std::size_t* pointers[] = { &l.DevBufPnt, &l.KeyboardBufPnt, &l.SoundBufPnt, &l.DisplayBufPnt };
    std::size_t start = InfoBufSize;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::string name = blocks[i].name;
        // A block needs its ID and size byte inside Size before its size can be read.
        if (start + 3 > l.Size)
            return { std::nullopt,
                "the " + name + " block starts beyond the configuration size " + std::to_string(l.Size) };
        // The size includes the block's own 3-byte header. For example, a device block at 12 with
        // size 63 puts the keyboard block at 75.
        const std::size_t size = b[start + 2];
        if (size < blocks[i].minSize)
            return { std::nullopt,
                "the " + name + " block of " + std::to_string(size) + " bytes is shorter than "
                    + std::to_string(blocks[i].minSize) };
        if (start + size > l.Size)
            return { std::nullopt,
                "the " + name + " block of " + std::to_string(size) + " bytes at " + std::to_string(start)
                    + " runs past the configuration size " + std::to_string(l.Size) };
        *pointers[i] = start;
        start += size;
    }
    // DevSize decides which optional device fields Config30Fields adds.
    l.DevSize = b[l.DevBufPnt + 2];
    // Bytes read beyond the configuration are not part of it.
    std::fill(image.ConfigBuffer.begin() + static_cast<std::ptrdiff_t>(l.Size), image.ConfigBuffer.end(), 0);
    return { image, {} };
}

} // namespace talvix
