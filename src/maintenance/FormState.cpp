/*
 * Keeps each editor control's value, text, range and presentation flags in separate maps keyed by
 * control name, with defaults for missing keys. The two range rules make the order of setRange and
 * setValue irrelevant: either order ends with the value clamped.
 */
#include "maintenance/FormState.h"

#include <algorithm>

namespace talvix {

int FormState::value(const std::string& control) const
{
    const auto it = values_.find(control);
    // A control that was never set reads 0.
    return it == values_.end() ? 0 : it->second;
}

void FormState::setValue(const std::string& control, int value)
{
    // With range {1, 10}, setValue(15) stores 10.
    if (const auto r = range(control))
        value = std::clamp(value, r->min, r->max);
    values_[control] = value;
}

const std::string& FormState::text(const std::string& control) const
{
    // The static empty string lets an unset control return a reference that stays valid.
    static const std::string none;
    const auto it = texts_.find(control);
    return it == texts_.end() ? none : it->second;
}

void FormState::setText(const std::string& control, std::string text)
{
    texts_[control] = std::move(text);
}

std::optional<SpinRange> FormState::range(const std::string& control) const
{
    const auto it = ranges_.find(control);
    if (it == ranges_.end())
        return std::nullopt;
    return it->second;
}

void FormState::setRange(const std::string& control, SpinRange range)
{
    ranges_[control] = range;
    // A value set before its range is clamped here.
    if (const auto it = values_.find(control); it != values_.end())
        it->second = std::clamp(it->second, range.min, range.max);
}

bool FormState::sameContent(const FormState& other, const std::string& control) const
{
    // Ranges and enabled, visible and greyed flags are ignored, so presentation changes never
    // count as edits.
    return value(control) == other.value(control) && text(control) == other.text(control);
}

} // namespace talvix
