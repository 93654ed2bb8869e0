#pragma once
// What both configuration targets check of the editor pages over a configuration read from the
// fuzz input: the pages show it and, unedited, store nothing; random edits of what they show are
// stored, or refused with nothing changed. Returns the configuration after the edits, for the
// target's own checks of what an edit may touch.

#include "FuzzSupport.h"
#include "maintenance/FieldBindings.h"

namespace talvix::fuzz {

// Edits what the pages show at random: values anywhere in a wide range, texts of any bytes.
inline FormState randomEdits(const FormState& shown, FuzzedDataProvider& input, std::size_t textLength)
{
    FormState form = shown;
    for (const auto& [control, value] : shown.values())
        if (input.ConsumeBool())
            form.setValue(control, input.ConsumeIntegralInRange(-70000, 70000));
    for (const auto& [control, text] : shown.texts())
        if (input.ConsumeBool())
            form.setText(control, input.ConsumeRandomLengthString(textLength));
    return form;
}

template <typename Configuration>
Configuration checkFieldEdits(
    const Configuration& read, const FieldTable& fields, FuzzedDataProvider& input, std::size_t textLength)
{
    const FormState shown = showFields(read, fields);
    Configuration unedited = read;
    storeChangedFields(shown, shown, fields, unedited);
    check(unedited == read, [] { return std::string("unedited pages changed the configuration"); });

    Configuration changed = read;
    try {
        storeChangedFields(randomEdits(shown, input, textLength), shown, fields, changed);
    } catch (const FieldError&) {
        check(changed == read, [] { return std::string("a refused edit changed the configuration"); });
    }
    return changed;
}

} // namespace talvix::fuzz
