/*
 * Converts text between UTF-8 and Windows-1252 and checks whether bytes are valid UTF-8.
 * decodeUtf8 serves both the validity check and the UTF-8 to Windows-1252 direction, and
 * appendUtf8 builds the output of the other direction. Both directions read the same table for
 * bytes 0x80..0x9F, so a table entry changed here changes both conversions. ToUtf8 returns valid
 * UTF-8 unchanged and reads anything else as Windows-1252.
 */
#include "platform/Windows1252.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace talvix {

namespace {

// Code points of 0x80..0x9F; 0 marks the five bytes Windows-1252 leaves undefined (kept as C1).
constexpr std::array<char32_t, 32> high = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The range of cp picks the length. For example, 0xE9 is below 0x800 and gives 0xC3 (0xC0 | 0xE9
// >> 6) then 0xA9 (0x80 | 0x29). Callers here pass only bytes or table entries, all below 0x10000,
// so the four-byte branch is never reached from this file.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Length of the valid UTF-8 sequence at text[i], 0 when invalid; cp receives the code point.
std::size_t decodeUtf8(std::string_view text, std::size_t i, char32_t& cp)
{
    // The lead byte sets the sequence length and its payload bits: 5, 4 or 3 bits for two, three
    // or four bytes.
    const auto b0 = static_cast<std::uint8_t>(text[i]);
    std::size_t len = 0;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    // Leads 0xC0 and 0xC1 could only start overlong two-byte forms, so leaving them out here means
    // the later overlong test needs no case for len 2; leads from 0xF5 up are rejected too.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as invalid rather than being read past the
    // end.
    if (i + len > text.size())
        return 0;
    // Each continuation byte must have the form 10xxxxxx and adds six bits, so E2 82 AC builds 0x2
    // << 12 | 0x2 << 6 | 0x2C = 0x20AC.
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<std::uint8_t>(text[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // For example, E0 80 80 decodes to 0, which fits in one byte, so it is overlong and rejected.
    const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
    if (overlong || surrogate || cp > 0x10FFFF)
        return 0;
    return len;
}

} // namespace

bool IsValidUtf8(std::string_view bytes)
{
    char32_t cp = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        // Settings and language files are mostly ASCII: skip it eight bytes at a time.
        std::uint64_t word;
        // The fast path runs only while eight whole bytes remain; the mask tests the top bit of
        // every byte, and the tail goes through decodeUtf8 one sequence at a time.
        if (i + sizeof word <= bytes.size()) {
            std::memcpy(&word, bytes.data() + i, sizeof word);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += sizeof word;
                continue;
            }
        }
        const std::size_t len = decodeUtf8(bytes, i, cp);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

std::string Windows1252ToUtf8(std::string_view bytes)
{
    std::string out;
    // One extra byte per eight is reserved for growth; each byte from 0x80 up becomes two or three
    // bytes, so text with more of them grows the string again.
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        // Bytes 0xA0..0xFF and the undefined C1 bytes are their own code points and become
        // two-byte sequences; only the defined C1 bytes are translated through the table.
        if (b >= 0x80 && b <= 0x9F && high[b - 0x80] != 0)
            appendUtf8(out, high[b - 0x80]);
        else
            appendUtf8(out, b);
    }
    return out;
}

std::string Utf8ToWindows1252(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t len = decodeUtf8(text, i, cp);
        // A byte that starts no valid sequence is copied unchanged, so this conversion never fails
        // and never drops input.
        if (len == 0) {
            out += text[i];
            ++i;
            continue;
        }
        i += len;
        // Of the C1 controls only the five the code page leaves undefined have bytes of their own;
        // the other 27 bytes stand for "€", "Ÿ" and the like.
        const bool undefinedByte = cp >= 0x80 && cp <= 0x9F && high[cp - 0x80] == 0;
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF) || undefinedByte) {
            out += static_cast<char>(cp);
            continue;
        }
        // The 32-entry table is searched linearly; a code point that is in neither range nor the
        // table becomes '?', for example any CJK character.
        char mapped = '?';
        for (std::size_t k = 0; k < high.size(); ++k) {
            if (high[k] == cp) {
                mapped = static_cast<char>(0x80 + k);
                break;
            }
        }
        out += mapped;
    }
    return out;
}

std::string ToUtf8(std::string_view bytes)
{
    // A single invalid byte sends the whole input through the Windows-1252 path, so valid
    // multi-byte sequences elsewhere in the same input are then read as separate Windows-1252
    // bytes.
    return IsValidUtf8(bytes) ? std::string(bytes) : Windows1252ToUtf8(bytes);
}

} // namespace talvix
