#pragma once
// Translating a Qt dialog from the names of its controls.
//
// The object names of the widgets are the control names. describeControls() reads the widget
// tree into ControlText descriptions (labels, buttons, group boxes, check boxes, radio buttons,
// tab pages, radio groups, tab bars and combo boxes with their items, and the dialog's menu
// actions), in the order the widgets were made; the Qt-free ChangeLanguage translates them and
// the result is written back to the same widgets. Qt's own inner widgets ("qt_..." names) are
// never controls of the dialog, and edit fields are never touched.

#include <QObject>
#include <QPointer>
#include <string>
#include <vector>

#include "shell/LanguageTranslation.h"

class QWidget;

namespace talvix {

struct DescribedControl {
    QPointer<QObject> object;
    ControlText text;
};

// What the translation knows about one widget or action: its kind, caption and items.
ControlKind controlKindOf(const QObject& object);
ControlText describeControl(const QObject& object);
std::vector<DescribedControl> describeControls(QWidget& form);
// Writes caption and items back; the number of items never changes.
void applyControlText(QObject& object, const ControlText& text);

// Translates Form's controls from LngFile's Section; false (and nothing changed) when the file
// does not exist.
bool ChangeLanguage(QWidget& Form, const std::string& LngFile, const std::string& Section);

} // namespace talvix
