/*
 * Looks up each caption's control by object name and sets only the parts the catalogue gives; an
 * empty caption or hint leaves the control's current text or tip.
 */
#include "shell/ui/Captions.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>

#include "shell/ui/QtText.h"

namespace talvix {
namespace {

void setHint(QWidget& widget, const QString& hint)
{
    widget.setStatusTip(hint);
    widget.setToolTip(hint);
}

void apply(QObject& control, const ControlCaption& text)
{
    const QString caption = toQString(text.caption);
    const QString hint = toQString(text.hint);
    const bool hasCaption = !text.caption.empty();
    const bool hasHint = !text.hint.empty();
    // A menu is a widget, so its hint goes on the status tip of its menu action.
    if (auto* menu = qobject_cast<QMenu*>(&control)) {
        if (hasCaption)
            menu->setTitle(caption);
        if (hasHint)
            menu->menuAction()->setStatusTip(hint);
    } else if (auto* action = qobject_cast<QAction*>(&control)) {
        if (hasCaption)
            action->setText(caption);
        if (hasHint)
            action->setStatusTip(hint);
    } else if (auto* button = qobject_cast<QAbstractButton*>(&control)) {
        if (hasCaption)
            button->setText(caption);
        if (hasHint) {
            setHint(*button, hint);
            // Checked after the caption was applied, so a button that was given a caption takes no
            // accessible name from the hint.
            if (button->text().isEmpty())
                button->setAccessibleName(hint);
        }
    } else if (auto* group = qobject_cast<QGroupBox*>(&control)) {
        // A group box takes no hint.
        if (hasCaption)
            group->setTitle(caption);
    } else if (auto* label = qobject_cast<QLabel*>(&control)) {
        if (hasCaption)
            label->setText(caption);
        if (hasHint)
            setHint(*label, hint);
    }
}

} // namespace

void ApplyCaptions(QObject& root, const std::vector<ControlCaption>& captions)
{
    for (const ControlCaption& text : captions) {
        const QString name = QString::fromStdString(text.name);
        // The root is matched by its own name first; otherwise findChild searches all descendants
        // and takes the first match.
        QObject* control = root.objectName() == name ? &root : root.findChild<QObject*>(name);
        if (control)
            apply(*control, text);
    }
}

} // namespace talvix
