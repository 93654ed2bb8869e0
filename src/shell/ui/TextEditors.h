#pragma once
// The translator's editors of a translatable dialog: EditText for the text of one control (or of
// the dialog itself, keyed by its class name without the leading "T"), EditList for the items of
// a list control or a pop-up menu. A confirmed edit is written into the language file at once,
// in the file's own encoding, and the dialog is translated again at once. A file that refuses
// the write shows "In %s kann nicht geschrieben werden" as an error box, and the dialog keeps
// its old texts. Cancel writes nothing.

#include <QObject>
#include <string>

#include "platform/MessageDialogs.h"

class QWidget;

namespace talvix {

// The key EditText writes for Sender: the control's name, the form's class name without its
// first character (the form's object name is its class name), or empty for anything else.
std::string EditTextKey(const QWidget& Form, const QObject& Sender);

// Both return true when something was written.
bool EditText(
    QWidget& Form, QObject& Sender, const std::string& LngFile, const std::string& Section, MessageDialogs& messages);
bool EditList(
    QWidget& Form, QObject& Sender, const std::string& LngFile, const std::string& Section, MessageDialogs& messages);

} // namespace talvix
