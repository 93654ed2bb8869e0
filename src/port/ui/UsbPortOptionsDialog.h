#pragma once
// "USB Port Options" on Qt Widgets: the window of Tfm_dlgUsbPort, three baud items, OK and
// Cancel. Translated at each showing; the port dialogs' Alt clicks open the text editor.

#include <QDialog>
#include <functional>
#include <string>

#include "platform/MessageDialogs.h"
#include "port/Tfm_dlgUsbPort.h"

class QPushButton;

namespace talvix {

class RadioGroup;

class UsbPortOptionsDialog final : public QDialog {
    Q_OBJECT
public:
    UsbPortOptionsDialog(
        std::function<std::string()> languageFile, MessageDialogs& messages, QWidget* parent = nullptr);

    Tfm_dlgUsbPort& state() { return state_; }
    // Shows the dialog modally with the state's item selected; true when it closed with OK.
    bool Execute();

    RadioGroup* lb_CODevice;
    QPushButton* lb_COOK;
    QPushButton* lb_COCancel;

private:
    Tfm_dlgUsbPort state_;
    std::function<std::string()> languageFile_;
};

} // namespace talvix
