#pragma once
// The password dialog ("Passwort-Dialog") on Qt Widgets, the window of Tfm_Password. Made once
// at start and kept. Each showing translates it, empties the masked field (at most 40
// characters) and gives it the focus. OK hands the entry to Tfm_Password, which either lets the
// dialog close or shows "dlg_InvalidPassword" and keeps it open for another try; Cancel refuses.

#include <QDialog>
#include <functional>
#include <string>

#include "platform/MessageDialogs.h"
#include "shell/PasswordCheck.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace talvix {

class PasswordDialog final : public QDialog, public PasswordDialogView {
    Q_OBJECT
public:
    PasswordDialog(std::function<std::string()> languageFile, MessageDialogs& messages, QWidget* parent = nullptr);

    bool ShowModal(Tfm_Password& dialog) override;

    QLabel* lb_Password;
    QLineEdit* PasswordField;
    QPushButton* bn_PasswordOK;
    QPushButton* bn_PasswordCancel;

private:
    void bn_PasswordOKClick();

    std::function<std::string()> languageFile_;
    Tfm_Password* shown_ = nullptr;
};

} // namespace talvix
