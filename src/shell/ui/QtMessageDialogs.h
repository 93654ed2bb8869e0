#pragma once
// The standard message boxes as QMessageBox: titles and button captions from the catalogue
// ("SMsgDlg..." keys through MessageBoxTexts), the buttons in the order Yes, No, OK, Cancel,
// Abort, Retry, Ignore, All, No to all, Yes to all, Help. A box closed without a button (Escape
// with no refusing button, the window's close) answers mrCancel. The plain message keeps the
// application title. Shown over the active window, modally.

#include "platform/MessageDialogs.h"
#include "shell/TextCatalogue.h"

class QMessageBox;

namespace talvix {

class QtMessageDialogs final : public MessageDialogs {
public:
    explicit QtMessageDialogs(const MessageBoxTexts& texts)
        : texts_(texts)
    { }
    void ShowMessage(const std::string& text) override;
    TModalResult MessageDlg(const std::string& text, TMsgDlgType type, unsigned buttons) override;

private:
    TModalResult run(QMessageBox& box, unsigned buttons);
    const MessageBoxTexts& texts_;
};

} // namespace talvix
