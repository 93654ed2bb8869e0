#pragma once
// The translator's click on a translatable dialog: installed on a dialog, it opens the text
// editor for the control clicked with the dialog's key combination, reading the keys at the
// moment of the click.
//
//   AltShiftClick (every translatable dialog): Alt and Shift held with the left button on a
//     label, button, check box, radio button, group box, tab page or the dialog itself opens
//     EditText; on a tab bar, a combo box or an item of a radio group, EditList.
//   PortDialogKeys (the port dialogs): Alt with the left button on the dialog or a group box,
//     Alt with the right button on a button.
//
// A click on an unnamed widget belongs to the nearest named widget around it; a named edit field
// opens nothing. Buttons and check boxes still perform their own action after the editor has
// closed; any other click the editor took is not passed on.

#include <QObject>
#include <functional>
#include <string>

#include "platform/MessageDialogs.h"

class QMouseEvent;
class QWidget;

namespace talvix {

enum class TextEditKeys { AltShiftClick, PortDialogKeys };

class TextEditHook final : public QObject {
    Q_OBJECT
public:
    // languageFile is asked at every click, so a file chosen later is used. The hook lives as a
    // child of form.
    TextEditHook(QWidget& form, std::function<std::string()> languageFile, MessageDialogs& messages,
        TextEditKeys keys = TextEditKeys::AltShiftClick);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The control the click is meant for, or nothing.
    QObject* controlAt(QWidget& clicked) const;
    bool wanted(const QObject& control, const QMouseEvent& click) const;

    QWidget& form_;
    std::function<std::string()> languageFile_;
    MessageDialogs& messages_;
    TextEditKeys keys_;
};

} // namespace talvix
