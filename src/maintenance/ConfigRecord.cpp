#include "maintenance/ConfigRecord.h"

#include <algorithm>
#include <vector>

#include "maintenance/FieldBindings.h"

namespace talvix {

namespace {

// The first maxLines lines; a line ends at CR LF, LF or CR, and a final line end opens no line.
std::vector<std::string_view> firstLines(std::string_view text, std::size_t maxLines)
{
    std::vector<std::string_view> lines;
    while (!text.empty() && lines.size() < maxLines) {
        const std::size_t end = text.find_first_of("\r\n");
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        // A CR directly followed by LF is one line end, and a lone CR or LF uses up one character;
        // "A\r\nB" yields A and B with no empty line between.
        const std::size_t next = text.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
        text.remove_prefix(next);
    }
    return lines;
}

// The byte of the digit pair at position (0-based) of line, or an error naming the line and the
// character (1-based).
std::optional<std::uint8_t> pairAt(std::string_view line, std::size_t position, int lineNumber, std::string& error)
{
    // This catches a pair cut off by the line's end, e.g. position 42 in a 43-character line.
    if (position + 2 > line.size()) {
        error = "line " + std::to_string(lineNumber) + " ends at character " + std::to_string(line.size())
            + " where a hexadecimal pair is missing";
        return std::nullopt;
    }
    const std::string pair(line.substr(position, 2));
    const auto value = parseHex(pair, 2);
    if (!value || pair.size() != 2) {
        error = "line " + std::to_string(lineNumber) + ": \"" + pair + "\" at character " + std::to_string(position + 1)
            + " is not a hexadecimal pair";
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(*value);
}

// Where each byte of line 2 goes, in file order.
std::size_t line2Offset(std::size_t index)
{
    // Worked: index 66 goes to 98, index 67 to 100, index 82 to 116 and the last index 88 to 122,
    // so bytes 99, 115 and 123 are never targets.
    if (index < SWConfigBuf1FileBytes)
        return SWConfigBuf1 + index;
    index -= SWConfigBuf1FileBytes;
    if (index < SWConfigBuf2FileBytes)
        return SWConfigBuf2 + index;
    return SWConfigBuf3 + index - SWConfigBuf2FileBytes;
}

} // namespace

TConfigBuf ClearedConfigBuf()
{
    TConfigBuf record {};
    const std::string none = "none      ";
    std::copy(none.begin(), none.end(), record.begin());
    return record;
}

ConfigRecordRead parseConfigRecord(std::string_view text)
{
    const std::vector<std::string_view> lines = firstLines(text, 2);
    if (lines.size() < 2)
        return { std::nullopt, "a configuration file has two lines, this one has " + std::to_string(lines.size()) };
    TConfigBuf record = ClearedConfigBuf();
    std::string error;

    const std::string_view line1 = lines[0];
    std::string name(line1.substr(0, DevNameSize));
    // A name shorter than 10 characters is padded with blanks; of a longer line only the first 10
    // characters are taken as the name.
    name.resize(DevNameSize, ' ');
    std::copy(name.begin(), name.end(), record.begin());
    // Byte i lies at character 2*i-10, so a line of L characters holds bytes below L/2+5. A full
    // 54-character line gives end 32. A 30-character line fills bytes 10..19. A trailing odd
    // character is ignored. The loop never asks pairAt for a pair past the line's end.
    const std::size_t end = std::min<std::size_t>(line1.size() / 2 + 5, SWConfigBuf1);
    for (std::size_t i = DevNameSize; i < end; ++i) {
        const auto byte = pairAt(line1, 2 * i - DevNameSize, 1, error);
        if (!byte)
            return { std::nullopt, error };
        record[i] = *byte;
    }

    for (std::size_t i = 0; i < Line2Bytes; ++i) {
        const auto byte = pairAt(lines[1], 2 * i, 2, error);
        if (!byte)
            return { std::nullopt, error };
        record[line2Offset(i)] = *byte;
    }
    return { record, {} };
}

std::string formatConfigRecord(const TConfigBuf& record)
{
    std::string text(record.begin(), record.begin() + DevNameSize);
    for (std::size_t i = DevNameSize; i < SWConfigBuf1; ++i)
        text += hexDigits(record[i], 2);
    text += "\r\n";
    for (std::size_t i = 0; i < Line2Bytes; ++i)
        text += hexDigits(record[line2Offset(i)], 2);
    text += "\r\n";
    return text;
}

} // namespace talvix
