#pragma once
// The fields of a configuration record and the controls that show them, as a table of bindings
// that both configuration editors are built from.
//
// A binding shows its bytes in its controls and stores the controls back into the bytes. Showing
// all bindings gives the form a page shows; collecting stores only the bindings whose controls
// the user changed since they were shown. So a configuration read and written without an edit
// keeps every byte, unknown values and bits included, and an edit changes only the bytes of the
// fields edited. Collecting works on a copy: a text that cannot be stored (FieldError) leaves the
// record as it was.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "maintenance/FormState.h"

namespace talvix {

using ConstBytes = std::span<const std::uint8_t>;
using Bytes = std::span<std::uint8_t>;

struct FieldBinding {
    std::vector<std::string> controls;
    std::function<void(ConstBytes record, FormState& form)> show;
    // Empty for fields that are only shown.
    std::function<void(const FormState& form, Bytes record)> store;
};

// A control whose text cannot be stored: the message says why.
class FieldError : public std::runtime_error {
public:
    FieldError(std::string control, const std::string& message)
        : std::runtime_error(message)
        , control_(std::move(control))
    { }
    const std::string& control() const { return control_; }

private:
    std::string control_;
};

using FieldTable = std::vector<FieldBinding>;

// The form of all bindings, in table order.
FormState showFields(ConstBytes record, const FieldTable& fields);
// Stores the bindings whose controls differ between form and shown into a copy of record, and
// then into record; throws FieldError (record unchanged) when a text cannot be stored.
void storeChangedFields(const FormState& form, const FormState& shown, const FieldTable& fields, Bytes record);

// Byte access; the 16- and 32-bit numbers in either byte order.
std::uint16_t wordLE(ConstBytes record, std::size_t offset);
std::uint16_t wordBE(ConstBytes record, std::size_t offset);
std::uint32_t longLE(ConstBytes record, std::size_t offset);
void setWordLE(Bytes record, std::size_t offset, std::uint16_t value);
void setWordBE(Bytes record, std::size_t offset, std::uint16_t value);
void setLongLE(Bytes record, std::size_t offset, std::uint32_t value);

// The building blocks. Offsets count from the start of the record given to the table.
namespace field {

// A list whose entry i stands for values[i] in the bits of mask (shifted left by shift). A stored
// value without an entry shows unknownIndex (-1: no selection); the other bits are kept.
FieldBinding list(std::string control, std::size_t offset, std::vector<int> values, int unknownIndex = -1,
    std::uint8_t mask = 0xFF, int shift = 0);
// A list whose entry index is the stored value.
FieldBinding indexList(std::string control, std::size_t offset, int count);
// A check box over a byte: ticked when not 0, stored as 1 or 0; inverted: ticked when 0, stored
// as 0 or 1.
FieldBinding checkByte(std::string control, std::size_t offset, bool inverted = false);
// A check box over one bit; inverted: a clear box sets the bit.
FieldBinding checkBit(std::string control, std::size_t offset, std::uint8_t bit, bool inverted = false);
// Two radio buttons for two values of the bits of mask; with neither checked the byte stays.
FieldBinding radioPair(std::string first, int firstValue, std::string second, int secondValue, std::size_t offset,
    std::uint8_t mask = 0xFF);

enum class Width { Byte, WordLE, WordBE };
// A spin edit over a number of the width given, shown divided by scale (integer division) and
// stored multiplied by it. raisedMax: when a larger value is stored, the range ends there.
FieldBinding spin(std::string control, std::size_t offset, Width width, SpinRange range, int scale = 1,
    std::optional<int> raisedMax = std::nullopt);
// A character field of size bytes: shown up to its first zero byte and at most shownChars
// characters; stored as at most size - 1 characters followed by zero bytes.
FieldBinding text(std::string control, std::size_t offset, std::size_t size, std::size_t shownChars);
// A name of size characters padded with blanks: shown without the padding.
FieldBinding blankPadded(std::string control, std::size_t offset, std::size_t size);
// One character; the empty text stores 0.
FieldBinding character(std::string control, std::size_t offset);
// A number of bytes (1, or 4 low byte first) edited as hexadecimal digits, two per byte.
FieldBinding hexNumber(std::string control, std::size_t offset, std::size_t bytes);
// A byte table edited as two hexadecimal digits per byte, byte 0 first; exactly that many digits.
FieldBinding hexTable(std::string control, std::size_t offset, std::size_t bytes);
// A label showing what describe makes of the record; nothing is stored.
FieldBinding label(std::string control, std::function<std::string(ConstBytes record)> describe);

} // namespace field

// Hexadecimal digits, upper case, of a number with digits places.
std::string hexDigits(std::uint32_t value, int digits);
// The number of a text of 1 to maxDigits hexadecimal digits (either case), or nothing.
std::optional<std::uint32_t> parseHex(const std::string& text, std::size_t maxDigits);

} // namespace talvix
