#pragma once
// Configurations for the tests, built byte by byte here rather than by the code under test: a
// record of the format below generation 30 (as text and as bytes), generation-30 images with
// blocks of any size, and random ones of both for the round trips.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "maintenance/Config30Image.h"
#include "maintenance/ConfigRecord.h"

namespace talvix::test {

// A record whose every byte but the alignment bytes (99, 115, 123) is different, DevName "TARN 1234 ".
inline TConfigBuf SampleRecord()
{
    TConfigBuf record {};
    const std::string name = "TARN 1234 ";
    for (std::size_t i = 0; i < ConfigBufSize; ++i)
        record[i] = i < 10 ? static_cast<std::uint8_t>(name[i]) : static_cast<std::uint8_t>(i * 7 + 3);
    record[99] = record[115] = record[123] = 0;
    return record;
}

inline std::string HexOf(const TConfigBuf& r, std::size_t from, std::size_t to)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = from; i < to; ++i) {
        text += digits[r[i] >> 4];
        text += digits[r[i] & 0xF];
    }
    return text;
}

// The file of a record, written out from the layout.
inline std::string RecordText(const TConfigBuf& r)
{
    return std::string(r.begin(), r.begin() + 10) + HexOf(r, 10, 32) + "\r\n" + HexOf(r, 32, 99) + HexOf(r, 100, 115)
        + HexOf(r, 116, 123) + "\r\n";
}

inline TConfigBuf RandomRecord(std::mt19937& rng)
{
    std::uniform_int_distribution<int> byte(0, 255), printable(0x20, 0x7E);
    TConfigBuf record {};
    for (std::size_t i = 0; i < ConfigBufSize; ++i)
        record[i] = static_cast<std::uint8_t>(i < 10 ? printable(rng) : byte(rng));
    record[99] = record[115] = record[123] = 0;
    return record;
}

struct ImageBlocks {
    std::size_t dev = 63;
    std::size_t keyboard = 87;
    std::size_t sound = 5;
    std::size_t display = 16;
    std::size_t after = 0; // bytes after the display block, inside Size
};

// An image with the given block sizes; every byte not a size or ID is its offset times 3, the
// device block's Typ is typ.
inline std::string ImageBytes(const ImageBlocks& b = {}, std::uint8_t typ = 2)
{
    const std::size_t size = 12 + b.dev + b.keyboard + b.sound + b.display + b.after;
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 3);
    bytes[0] = static_cast<char>(size & 0xFF);
    bytes[1] = static_cast<char>(size >> 8);
    std::size_t start = 12;
    const std::size_t sizes[] = { b.dev, b.keyboard, b.sound, b.display };
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[start] = static_cast<char>(i + 1);
        bytes[start + 1] = 0x01;
        bytes[start + 2] = static_cast<char>(sizes[i]);
        start += sizes[i];
    }
    bytes[15] = static_cast<char>(typ);
    return bytes;
}

inline std::string RandomImage(std::mt19937& rng)
{
    std::uniform_int_distribution<int> byte(0, 255);
    const auto between
        = [&](std::size_t low, std::size_t high) { return std::uniform_int_distribution<std::size_t>(low, high)(rng); };
    ImageBlocks b { between(MinDevBufSize, 255), between(MinKeyboardBufSize, 255), between(MinSoundBufSize, 255),
        between(MinDisplayBufSize, 255), between(0, 40) };
    std::string bytes = ImageBytes(b);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Keep the header and the block sizes; everything else at random.
        const bool structure = i < 2 || i == 14 || i == 14 + b.dev || i == 14 + b.dev + b.keyboard
            || i == 14 + b.dev + b.keyboard + b.sound;
        if (!structure)
            bytes[i] = static_cast<char>(byte(rng));
    }
    return bytes;
}

// The name of a table case from its "what" text.
template <class Case> std::string CaseName(const ::testing::TestParamInfo<Case>& param)
{
    std::string name = param.param.what;
    for (char& c : name)
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

} // namespace talvix::test
