/*
 * Watches every mouse press in the application and turns the translator's key-and-click on a
 * control of one form into EditText or EditList. eventFilter lets through presses outside the
 * form, controlAt finds the control a press belongs to, wanted checks buttons and modifiers for
 * the hook's key scheme, and the editor runs with the language file read at that moment.
 */
#include "shell/ui/TextEditHook.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QMouseEvent>

#include "shell/TextCatalogue.h"
#include "shell/ui/DialogTranslation.h"
#include "shell/ui/RadioGroup.h"
#include "shell/ui/TextEditors.h"

namespace talvix {

namespace {

bool isNamedControl(const QWidget& widget)
{
    // Names starting with "qt_" count as unnamed, so a click on such a widget belongs to the named
    // widget around it.
    return !widget.objectName().isEmpty() && !widget.objectName().startsWith(QLatin1String("qt_"));
}

// A radio group's item: the click edits the group's item list.
RadioGroup* groupOfItem(QWidget& widget)
{
    // Only a direct child that the group lists as an item counts; any other child of a RadioGroup
    // is not an item.
    auto* group = qobject_cast<RadioGroup*>(widget.parentWidget());
    return group && group->indexOfItem(&widget) >= 0 ? group : nullptr;
}

} // namespace

TextEditHook::TextEditHook(
    QWidget& form, std::function<std::string()> languageFile, MessageDialogs& messages, TextEditKeys keys)
    : QObject(&form)
    , form_(form)
    , languageFile_(std::move(languageFile))
    , messages_(messages)
    , keys_(keys)
{
    qApp->installEventFilter(this);
}

QObject* TextEditHook::controlAt(QWidget& clicked) const
{
    if (RadioGroup* group = groupOfItem(clicked))
        return group;
    // Walks outward from the clicked widget; the first named widget decides, and a named widget of
    // kind Other stops the walk with nothing instead of handing the click to its parent.
    for (QWidget* w = &clicked; w; w = w->parentWidget()) {
        if (w == &form_)
            return w;
        if (isNamedControl(*w))
            return controlKindOf(*w) == ControlKind::Other ? nullptr : w;
    }
    return nullptr;
}

bool TextEditHook::wanted(const QObject& control, const QMouseEvent& click) const
{
    const Qt::KeyboardModifiers keys = click.modifiers();
    if (keys_ == TextEditKeys::AltShiftClick)
        return click.button() == Qt::LeftButton && (keys & Qt::AltModifier) && (keys & Qt::ShiftModifier);
    if (!(keys & Qt::AltModifier))
        return false;
    if (qobject_cast<const QAbstractButton*>(&control))
        return click.button() == Qt::RightButton;
    // Under PortDialogKeys, Alt with the left button on a button opens nothing, and Alt with the
    // right button opens nothing anywhere except on a button.
    return click.button() == Qt::LeftButton && (&control == &form_ || qobject_cast<const QGroupBox*>(&control));
}

bool TextEditHook::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType())
        return false;
    auto* clicked = static_cast<QWidget*>(watched);
    // The filter sees the whole application's events, so presses in other windows must pass
    // untouched.
    if (clicked != &form_ && !form_.isAncestorOf(clicked))
        return false;
    const auto& click = static_cast<const QMouseEvent&>(*event);
    QObject* control = controlAt(*clicked);
    if (!control || !wanted(*control, click))
        return false;
    const std::string file = languageFile_();
    if (groupOfItem(*clicked))
        EditList(form_, *control, file, LabelSection, messages_);
    else
        EditText(form_, *control, file, LabelSection, messages_);
    // Buttons and check boxes go on to their own action; the click was the editor's otherwise.
    return !qobject_cast<QAbstractButton*>(control);
}

} // namespace talvix
