#pragma once
// What the controls of a configuration editor show, by control name, apart from any widget: a
// check box or radio button holds 0 or 1, a list the index of its entry (-1: none), a spin edit
// its number, an edit or a value label its text. Besides the values it holds how each control
// is presented: disabled, hidden, with a grey caption, and the range of a spin edit.
//
// The format models fill a FormState from a configuration and collect it back; the editor windows
// copy it to and from their widgets. A control that was never set reads 0, the empty text, enabled
// and visible.

#include <map>
#include <optional>
#include <string>

namespace talvix {

struct SpinRange {
    int min = 0;
    int max = 0;
    friend bool operator==(const SpinRange&, const SpinRange&) = default;
};

class FormState {
public:
    int value(const std::string& control) const;
    // A spin edit with a range keeps the value inside it.
    void setValue(const std::string& control, int value);
    const std::string& text(const std::string& control) const;
    void setText(const std::string& control, std::string text);

    std::optional<SpinRange> range(const std::string& control) const;
    void setRange(const std::string& control, SpinRange range);

    bool enabled(const std::string& control) const { return flag(enabled_, control, true); }
    void setEnabled(const std::string& control, bool enabled) { enabled_[control] = enabled; }
    bool visible(const std::string& control) const { return flag(visible_, control, true); }
    void setVisible(const std::string& control, bool visible) { visible_[control] = visible; }
    bool greyed(const std::string& control) const { return flag(greyed_, control, false); }
    void setGreyed(const std::string& control, bool greyed) { greyed_[control] = greyed; }

    // True when the control shows the same value and text in both states.
    bool sameContent(const FormState& other, const std::string& control) const;

    const std::map<std::string, int>& values() const { return values_; }
    const std::map<std::string, std::string>& texts() const { return texts_; }
    const std::map<std::string, SpinRange>& ranges() const { return ranges_; }
    // Every presentation that was set, to either state.
    const std::map<std::string, bool>& enabledStates() const { return enabled_; }
    const std::map<std::string, bool>& visibleStates() const { return visible_; }
    const std::map<std::string, bool>& greyedStates() const { return greyed_; }

private:
    std::map<std::string, int> values_;
    std::map<std::string, std::string> texts_;
    std::map<std::string, SpinRange> ranges_;
    std::map<std::string, bool> enabled_;
    std::map<std::string, bool> visible_;
    std::map<std::string, bool> greyed_;

    static bool flag(const std::map<std::string, bool>& flags, const std::string& control, bool fallback)
    {
        const auto it = flags.find(control);
        return it == flags.end() ? fallback : it->second;
    }
};

} // namespace talvix
