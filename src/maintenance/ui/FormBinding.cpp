/*
 * Moves values between a FormState and the widgets of a window, matching each widget's object name
 * to a key of the state. showForm fills every named widget with its signals blocked, then applies
 * the enabled, visible and greyed maps to each control and its buddy captions. readForm writes
 * back, by widget type, only keys the state already holds. The editors call readForm before a
 * model action and showForm after it, so the model sees the current edits and the window shows the
 * model's answer.
 */
#include "maintenance/ui/FormBinding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include "shell/ui/QtText.h"
#include "shell/ui/RadioGroup.h"

namespace talvix {

namespace {

std::string nameOf(const QObject& object)
{
    return fromQString(object.objectName());
}

bool isValueLabel(const QWidget& widget)
{
    const QString name = widget.objectName();
    // Value labels are told apart from captions by name alone: a QLabel whose name starts with an
    // upper-case letter, while captions such as lb_DevName start lower-case. An unnamed label is
    // never a value label.
    return qobject_cast<const QLabel*>(&widget) && !name.isEmpty() && name.at(0).isUpper();
}

// Radio buttons of one parent exclude each other: clearing the checked one needs the exclusion off.
void setRadio(QRadioButton& button, bool checked)
{
    // Checking a button, or clearing one that is already clear, goes straight through. With
    // auto-exclusion on, setChecked(false) on the checked button would leave it checked.
    if (checked || !button.isChecked()) {
        button.setChecked(checked);
        return;
    }
    button.setAutoExclusive(false);
    button.setChecked(false);
    // Exclusion is restored so that the user's clicks still behave as a radio group.
    button.setAutoExclusive(true);
}

void showValue(QWidget& widget, int value)
{
    // The widget's type decides what the int means: nonzero checks a box or a radio button,
    // otherwise it is an entry index or a number. Editable combo boxes and any other type ignore
    // values.
    if (auto* box = qobject_cast<QCheckBox*>(&widget))
        box->setChecked(value != 0);
    else if (auto* radio = qobject_cast<QRadioButton*>(&widget))
        setRadio(*radio, value != 0);
    else if (auto* list = qobject_cast<QComboBox*>(&widget); list && !list->isEditable())
        list->setCurrentIndex(value);
    else if (auto* spin = qobject_cast<QSpinBox*>(&widget))
        spin->setValue(value);
    else if (auto* group = qobject_cast<RadioGroup*>(&widget))
        group->setItemIndex(value);
}

void showText(QWidget& widget, const std::string& text)
{
    // Only editable lists, line edits and value labels take texts; a caption label with the same
    // key is left untouched.
    if (auto* list = qobject_cast<QComboBox*>(&widget); list && list->isEditable())
        list->setEditText(toQString(text));
    else if (auto* edit = qobject_cast<QLineEdit*>(&widget))
        edit->setText(toQString(text));
    else if (isValueLabel(widget))
        static_cast<QLabel&>(widget).setText(toQString(text));
}

void setGreyed(QWidget& widget, bool greyed)
{
    if (!greyed) {
        // A default palette replaces the grey override, and any other palette set on the widget.
        widget.setPalette(QPalette());
        return;
    }
    // Labels and group titles draw with WindowText, the captions of check boxes with ButtonText.
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, QColor(128, 128, 128));
    palette.setColor(QPalette::ButtonText, QColor(128, 128, 128));
    widget.setPalette(palette);
}

// The control and the labels that caption it.
std::vector<QWidget*> withCaptions(QWidget& window, QWidget& control)
{
    // The control comes first, followed by every label anywhere in the window whose buddy it is.
    std::vector<QWidget*> widgets { &control };
    for (QLabel* label : window.findChildren<QLabel*>())
        if (label->buddy() == &control)
            widgets.push_back(label);
    return widgets;
}

template <class Apply> void forEachNamed(QWidget& window, const std::string& name, Apply apply)
{
    // All descendants with that name are matched. A caption label is never a target by its own
    // name, so a state key naming one (e.g. lb_Length1) changes nothing. Captions are only reached
    // through the control they are buddies of.
    for (QWidget* widget : window.findChildren<QWidget*>(toQString(name)))
        if (!qobject_cast<QLabel*>(widget) || isValueLabel(*widget))
            for (QWidget* shown : withCaptions(window, *widget))
                apply(*shown);
}

} // namespace

void showForm(QWidget& window, const FormState& state)
{
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        const std::string name = nameOf(*widget);
        if (name.empty())
            continue;
        // Filling is not the user's doing: no widget reports it as an edit.
        const QSignalBlocker quiet(widget);
        // The range is set before the value, so a new value outside the old range is not clamped
        // to that range.
        if (auto* spin = qobject_cast<QSpinBox*>(widget))
            if (const auto range = state.range(name))
                spin->setRange(range->min, range->max);
        // Only keys present in the state are written; any other named widget keeps what it shows.
        if (state.values().contains(name))
            showValue(*widget, state.value(name));
        if (state.texts().contains(name))
            showText(*widget, state.text(name));
    }
    // These maps run after all values and texts are shown. Each entry reaches every widget of that
    // name plus its captions.
    for (const auto& [name, enabled] : state.enabledStates())
        forEachNamed(window, name, [enabled = enabled](QWidget& w) { w.setEnabled(enabled); });
    for (const auto& [name, visible] : state.visibleStates())
        forEachNamed(window, name, [visible = visible](QWidget& w) { w.setVisible(visible); });
    // Greying only changes the text colours; it leaves the enabled state set above as it is.
    for (const auto& [name, greyed] : state.greyedStates())
        forEachNamed(window, name, [greyed = greyed](QWidget& w) { setGreyed(w, greyed); });
}

void readForm(const QWidget& window, FormState& state)
{
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        const std::string name = nameOf(*widget);
        // Labels are skipped, value labels included, since the user cannot change them.
        if (name.empty() || qobject_cast<QLabel*>(widget))
            continue;
        // As in showForm, only keys the state already holds are updated; readForm never adds a
        // key.
        if (state.values().contains(name)) {
            if (auto* box = qobject_cast<QCheckBox*>(widget))
                state.setValue(name, box->isChecked() ? 1 : 0);
            else if (auto* radio = qobject_cast<QRadioButton*>(widget))
                state.setValue(name, radio->isChecked() ? 1 : 0);
            else if (auto* list = qobject_cast<QComboBox*>(widget); list && !list->isEditable())
                state.setValue(name, list->currentIndex());
            else if (auto* spin = qobject_cast<QSpinBox*>(widget))
                state.setValue(name, spin->value());
            else if (auto* group = qobject_cast<RadioGroup*>(widget))
                state.setValue(name, group->itemIndex());
        }
        if (state.texts().contains(name)) {
            // An editable list gives its current text, while a fixed list was read as an index
            // above.
            if (auto* list = qobject_cast<QComboBox*>(widget); list && list->isEditable())
                state.setText(name, fromQString(list->currentText()));
            else if (auto* edit = qobject_cast<QLineEdit*>(widget))
                state.setText(name, fromQString(edit->text()));
        }
    }
}

} // namespace talvix
