#pragma once
// Copies a FormState to the widgets of an editor window and the user's edits back, by control
// name (the widgets' object names).
//
// Check boxes and radio buttons take values (0/1), radio groups and fixed lists an entry index
// (-1: none), spin boxes a number with their range, editable lists and edits a text, and labels
// whose name is not translatable (it begins with an upper-case letter) show a value text.
// Labels with a translatable name carry captions and are never written. A label whose buddy is a
// control is enabled, shown and greyed with it; a grey caption is grey (128, 128, 128) text. Reading back takes what
// the user can change: never labels.

#include "maintenance/FormState.h"

class QWidget;

namespace talvix {

void showForm(QWidget& window, const FormState& state);
// Updates the values and texts state holds from the widgets of the same names.
void readForm(const QWidget& window, FormState& state);

} // namespace talvix
