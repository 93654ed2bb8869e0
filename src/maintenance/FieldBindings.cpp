/*
 * Turns configuration record bytes into FormState entries and back, through bindings built from
 * value-capturing lambdas. Each builder in namespace field returns a FieldBinding whose show
 * writes its controls from fixed offsets and whose store writes them back; label bindings have no
 * store. showFields runs every show into a fresh form, and storeChangedFields runs store only for
 * bindings whose controls differ between the edited and the shown form. The byte helpers and
 * hexDigits/parseHex are shared by the builders and by callers. Text fields convert between the
 * record's Windows-1252 bytes and the form's UTF-8.
 */
#include "maintenance/FieldBindings.h"

#include <algorithm>
#include <vector>

#include "maintenance/HexDigit.h"
#include "platform/Windows1252.h"

namespace talvix {

// Each binding writes only its own controls, so the result depends on table order only if two
// bindings share a control, in which case the later one wins.
FormState showFields(ConstBytes record, const FieldTable& fields)
{
    FormState form;
    for (const FieldBinding& binding : fields)
        binding.show(record, form);
    return form;
}

void storeChangedFields(const FormState& form, const FormState& shown, const FieldTable& fields, Bytes record)
{
    // Stores work on this copy, so a FieldError thrown by any binding leaves record exactly as it
    // was; the copy back below is only reached when every store succeeded.
    std::vector<std::uint8_t> copy(record.begin(), record.end());
    for (const FieldBinding& binding : fields) {
        // Label bindings carry an empty store and are only ever shown.
        if (!binding.store)
            continue;
        // A binding with several controls, such as a radio pair, is stored when any one of them
        // differs from what was shown.
        const bool changed = std::any_of(binding.controls.begin(), binding.controls.end(),
            [&](const std::string& control) { return !form.sameContent(shown, control); });
        if (changed)
            binding.store(form, copy);
    }
    std::copy(copy.begin(), copy.end(), record.begin());
}

std::uint16_t wordLE(ConstBytes record, std::size_t offset)
{
    // Low byte first: bytes 0x34 0x12 give 0x1234; the shift happens after promotion to int, so no
    // bits are lost.
    return static_cast<std::uint16_t>(record[offset] | record[offset + 1] << 8);
}

std::uint16_t wordBE(ConstBytes record, std::size_t offset)
{
    // High byte first: the same bytes 0x34 0x12 give 0x3412.
    return static_cast<std::uint16_t>(record[offset] << 8 | record[offset + 1]);
}

std::uint32_t longLE(ConstBytes record, std::size_t offset)
{
    // Two little-endian words, low word first: bytes 78 56 34 12 give 0x12345678.
    return static_cast<std::uint32_t>(wordLE(record, offset))
        | static_cast<std::uint32_t>(wordLE(record, offset + 2)) << 16;
}

// Inverse of wordLE: 0x1234 is written as 0x34 then 0x12.
void setWordLE(Bytes record, std::size_t offset, std::uint16_t value)
{
    record[offset] = static_cast<std::uint8_t>(value);
    record[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Inverse of wordBE: 0x1234 is written as 0x12 then 0x34.
void setWordBE(Bytes record, std::size_t offset, std::uint16_t value)
{
    record[offset] = static_cast<std::uint8_t>(value >> 8);
    record[offset + 1] = static_cast<std::uint8_t>(value);
}

void setLongLE(Bytes record, std::size_t offset, std::uint32_t value)
{
    setWordLE(record, offset, static_cast<std::uint16_t>(value));
    setWordLE(record, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

// Fills from the rightmost place, one nibble per place, so digits above the requested width are
// dropped: (0x1A, 4) gives "001A" and (0x123, 2) gives "23".
std::string hexDigits(std::uint32_t value, int digits)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        text[static_cast<std::size_t>(i)] = hex[value & 0xF];
    return text;
}

namespace {

// Record bytes are Windows-1252; the form holds UTF-8.
std::string bytesAsText(ConstBytes bytes)
{
    return Windows1252ToUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace

// Accepts only bare digits, with no sign, prefix or blanks: "1f" gives 31, while "" and a text
// longer than maxDigits give nothing. With maxDigits up to 8 the result fits in 32 bits.
std::optional<std::uint32_t> parseHex(const std::string& text, std::size_t maxDigits)
{
    if (text.empty() || text.size() > maxDigits)
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        const int digit = hexValue(c);
        if (digit < 0)
            return std::nullopt;
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
}

namespace field {

// Values are matched after masking and shifting. With mask 0x30 and shift 4, a byte of 0x25 gives
// (0x20) >> 4 = 2, and with values {0, 2, 3} the list shows index 1.
FieldBinding list(
    std::string control, std::size_t offset, std::vector<int> values, int unknownIndex, std::uint8_t mask, int shift)
{
    auto show = [=](ConstBytes record, FormState& form) {
        const int stored = (record[offset] & mask) >> shift;
        const auto it = std::find(values.begin(), values.end(), stored);
        // A stored value missing from values shows unknownIndex, so an unknown value is kept
        // unless the user picks an entry.
        form.setValue(control, it == values.end() ? unknownIndex : static_cast<int>(it - values.begin()));
    };
    auto store = [=](const FormState& form, Bytes record) {
        const int index = form.value(control);
        // An index outside the list, such as -1 for no selection, leaves the byte untouched.
        if (index < 0 || index >= static_cast<int>(values.size()))
            return;
        // Continuing the example, choosing index 2 (value 3) gives bits 0x30, and the byte becomes
        // (0x25 & ~0x30) | 0x30 = 0x35.
        const int bits = (values[static_cast<std::size_t>(index)] << shift) & mask;
        record[offset] = static_cast<std::uint8_t>((record[offset] & ~mask) | bits);
    };
    return { { control }, show, store };
}

// Entry i stands for value i over the whole byte, with mask 0xFF and shift 0.
FieldBinding indexList(std::string control, std::size_t offset, int count)
{
    std::vector<int> values(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        values[static_cast<std::size_t>(i)] = i;
    return list(std::move(control), offset, std::move(values));
}

FieldBinding checkByte(std::string control, std::size_t offset, bool inverted)
{
    auto show = [=](ConstBytes record, FormState& form) {
        // Any non-zero byte counts as set. Because only changed fields are stored, a stored 2 is
        // rewritten as 1 only after the box is toggled.
        form.setValue(control, (record[offset] != 0) != inverted ? 1 : 0);
    };
    auto store
        = [=](const FormState& form, Bytes record) { record[offset] = (form.value(control) != 0) != inverted ? 1 : 0; };
    return { { control }, show, store };
}

FieldBinding checkBit(std::string control, std::size_t offset, std::uint8_t bit, bool inverted)
{
    // Only the given bit decides the box; inverted flips both the shown and the stored sense.
    auto show = [=](ConstBytes record, FormState& form) {
        form.setValue(control, ((record[offset] & bit) != 0) != inverted ? 1 : 0);
    };
    auto store = [=](const FormState& form, Bytes record) {
        // Only this bit changes; the other bits of the byte are kept.
        if ((form.value(control) != 0) != inverted)
            record[offset] |= bit;
        else
            record[offset] &= static_cast<std::uint8_t>(~bit);
    };
    return { { control }, show, store };
}

FieldBinding radioPair(
    std::string first, int firstValue, std::string second, int secondValue, std::size_t offset, std::uint8_t mask)
{
    // Each button is checked when the masked byte equals its value; any other value leaves both
    // unchecked.
    auto show = [=](ConstBytes record, FormState& form) {
        const int stored = record[offset] & mask;
        form.setValue(first, stored == firstValue ? 1 : 0);
        form.setValue(second, stored == secondValue ? 1 : 0);
    };
    auto store = [=](const FormState& form, Bytes record) {
        // Bits outside mask keep their stored state.
        const auto put
            = [&](int value) { record[offset] = static_cast<std::uint8_t>((record[offset] & ~mask) | (value & mask)); };
        // When both buttons are checked, first wins; when neither is, nothing is written.
        if (form.value(first))
            put(firstValue);
        else if (form.value(second))
            put(secondValue);
    };
    return { { first, second }, show, store };
}

FieldBinding spin(
    std::string control, std::size_t offset, Width width, SpinRange range, int scale, std::optional<int> raisedMax)
{
    // The switch covers every Width, so the final return 0 is not reached for these three.
    const auto read = [=](ConstBytes record) -> int {
        switch (width) {
        case Width::Byte:
            return record[offset];
        case Width::WordLE:
            return wordLE(record, offset);
        case Width::WordBE:
            return wordBE(record, offset);
        }
        return 0;
    };
    auto show = [=](ConstBytes record, FormState& form) {
        // Integer division: a stored 125 with scale 10 shows as 12. Storing 12 writes 120, which
        // happens only once the user changes the field.
        const int shown = read(record) / scale;
        SpinRange r = range;
        // A stored value above the normal maximum widens the range to raisedMax, so it is shown
        // rather than clamped down; it is still clamped to raisedMax.
        if (raisedMax && shown > r.max)
            r.max = *raisedMax;
        // The range is set before the value so that setValue clamps against the range that
        // applies.
        form.setRange(control, r);
        form.setValue(control, shown);
    };
    auto store = [=](const FormState& form, Bytes record) {
        const int value = form.value(control) * scale;
        switch (width) {
        case Width::Byte:
            record[offset] = static_cast<std::uint8_t>(value);
            break;
        case Width::WordLE:
            setWordLE(record, offset, static_cast<std::uint16_t>(value));
            break;
        case Width::WordBE:
            setWordBE(record, offset, static_cast<std::uint16_t>(value));
            break;
        }
    };
    return { { control }, show, store };
}

FieldBinding text(std::string control, std::size_t offset, std::size_t size, std::size_t shownChars)
{
    auto show = [=](ConstBytes record, FormState& form) {
        // The text runs up to the first zero byte or the end of the field, then is cut to
        // shownChars bytes, one byte per Windows-1252 character.
        ConstBytes field = record.subspan(offset, size);
        const auto end = std::find(field.begin(), field.end(), 0);
        const auto length = std::min(static_cast<std::size_t>(end - field.begin()), shownChars);
        form.setText(control, bytesAsText(field.first(length)));
    };
    auto store = [=](const FormState& form, Bytes record) {
        // At most size - 1 bytes are kept, so at least one zero byte always ends the field. With
        // size 8, "ABCDEFGHIJ" is stored as "ABCDEFG" followed by one zero byte.
        const std::string bytes = Utf8ToWindows1252(form.text(control)).substr(0, size - 1);
        // The whole field is zeroed first, so a shorter new text leaves none of the old characters
        // behind.
        std::fill_n(record.begin() + static_cast<std::ptrdiff_t>(offset), size, 0);
        std::copy(bytes.begin(), bytes.end(), record.begin() + static_cast<std::ptrdiff_t>(offset));
    };
    return { { control }, show, store };
}

FieldBinding blankPadded(std::string control, std::size_t offset, std::size_t size)
{
    auto show = [=](ConstBytes record, FormState& form) {
        ConstBytes field = record.subspan(offset, size);
        std::size_t length = size;
        // Only trailing blanks are removed; leading blanks stay part of the name.
        while (length > 0 && field[length - 1] == ' ')
            --length;
        form.setText(control, bytesAsText(field.first(length)));
    };
    auto store = [=](const FormState& form, Bytes record) {
        std::string bytes = Utf8ToWindows1252(form.text(control)).substr(0, size);
        // The name stands on a line of a text file: a line break would cut it.
        std::replace(bytes.begin(), bytes.end(), '\r', ' ');
        std::replace(bytes.begin(), bytes.end(), '\n', ' ');
        // The text is cut to size above, then padded back to exactly size bytes with blanks.
        bytes.resize(size, ' ');
        std::copy(bytes.begin(), bytes.end(), record.begin() + static_cast<std::ptrdiff_t>(offset));
    };
    return { { control }, show, store };
}

FieldBinding character(std::string control, std::size_t offset)
{
    auto show = [=](ConstBytes record, FormState& form) {
        // A zero byte shows as the empty text rather than as a control character.
        form.setText(control, record[offset] == 0 ? std::string() : bytesAsText(record.subspan(offset, 1)));
    };
    auto store = [=](const FormState& form, Bytes record) {
        const std::string bytes = Utf8ToWindows1252(form.text(control));
        // Only the first byte of the converted text is stored; the empty text stores 0.
        record[offset] = bytes.empty() ? 0 : static_cast<std::uint8_t>(bytes[0]);
    };
    return { { control }, show, store };
}

FieldBinding hexNumber(std::string control, std::size_t offset, std::size_t bytes)
{
    auto show = [=](ConstBytes record, FormState& form) {
        // One byte when bytes is 1; any other count is read as four bytes, low byte first, and
        // shown as 2 * bytes digits.
        const std::uint32_t value = bytes == 1 ? record[offset] : longLE(record, offset);
        form.setText(control, hexDigits(value, static_cast<int>(2 * bytes)));
    };
    auto store = [=](const FormState& form, Bytes record) {
        // The digit limit follows the width: for 1 byte, "1FF" is refused because it has 3 digits
        // against a limit of 2.
        const auto value = parseHex(form.text(control), 2 * bytes);
        if (!value)
            throw FieldError(control,
                "\"" + form.text(control) + "\" is not a hexadecimal number of at most " + std::to_string(2 * bytes)
                    + " digits");
        if (bytes == 1)
            record[offset] = static_cast<std::uint8_t>(*value);
        else
            setLongLE(record, offset, *value);
    };
    return { { control }, show, store };
}

FieldBinding hexTable(std::string control, std::size_t offset, std::size_t bytes)
{
    // Byte 0 comes first, two digits each: bytes 0x0A 0xFF show as "0AFF".
    auto show = [=](ConstBytes record, FormState& form) {
        std::string digits;
        for (std::size_t i = 0; i < bytes; ++i)
            digits += hexDigits(record[offset + i], 2);
        form.setText(control, digits);
    };
    auto store = [=](const FormState& form, Bytes record) {
        const std::string& digits = form.text(control);
        std::vector<std::uint8_t> table(bytes);
        // The length must match exactly, and the loop stops at the first pair that is not
        // hexadecimal.
        bool valid = digits.size() == 2 * bytes;
        for (std::size_t i = 0; valid && i < bytes; ++i) {
            const auto value = parseHex(digits.substr(2 * i, 2), 2);
            valid = value.has_value();
            table[i] = static_cast<std::uint8_t>(value.value_or(0));
        }
        // The exception is thrown before anything is copied into record.
        if (!valid)
            throw FieldError(control, "the table needs exactly " + std::to_string(2 * bytes) + " hexadecimal digits");
        std::copy(table.begin(), table.end(), record.begin() + static_cast<std::ptrdiff_t>(offset));
    };
    return { { control }, show, store };
}

FieldBinding label(std::string control, std::function<std::string(ConstBytes record)> describe)
{
    // describe runs on every show. With no store, storeChangedFields never writes anything back
    // for a label.
    auto show = [=](ConstBytes record, FormState& form) { form.setText(control, describe(record)); };
    return { { control }, show, {} };
}

} // namespace field

} // namespace talvix
