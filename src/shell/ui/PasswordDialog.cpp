/*
 * Builds the password window once and runs it for a Tfm_Password. ShowModal translates the widgets
 * with the current language file and loads the field from the Tfm_Password's PasswordField. It
 * remembers that object in shown_ for the length of exec() and returns whether the dialog was
 * accepted. While shown_ is set, OK copies the entry back and lets the Tfm_Password decide; a
 * refusal keeps the dialog open. Cancel rejects without touching the Tfm_Password.
 */
#include "shell/ui/PasswordDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/TextCatalogue.h"
#include "shell/ui/DialogTranslation.h"
#include "shell/ui/QtText.h"
#include "shell/ui/TextEditHook.h"

namespace talvix {

PasswordDialog::PasswordDialog(std::function<std::string()> languageFile, MessageDialogs& messages, QWidget* parent)
    : QDialog(parent)
    , languageFile_(std::move(languageFile))
{
    setObjectName("Tfm_Password");
    setWindowTitle("Passwort-Dialog");
    lb_Password = new QLabel("Passwort eingeben:", this);
    lb_Password->setObjectName("lb_Password");
    PasswordField = new QLineEdit(this);
    PasswordField->setObjectName("PasswordField");
    PasswordField->setEchoMode(QLineEdit::Password);
    // Caps typed and pasted text alike, so the entry handed on never exceeds MaxPasswordLength
    // characters.
    PasswordField->setMaxLength(static_cast<int>(MaxPasswordLength));
    PasswordField->setMinimumWidth(260);
    lb_Password->setBuddy(PasswordField);
    bn_PasswordOK = new QPushButton("OK", this);
    bn_PasswordOK->setObjectName("bn_PasswordOK");
    // As the default button, OK is clicked by Enter in the field, so Enter goes through
    // bn_PasswordOKClick rather than accepting directly.
    bn_PasswordOK->setDefault(true);
    bn_PasswordCancel = new QPushButton("Cancel", this);
    bn_PasswordCancel->setObjectName("bn_PasswordCancel");

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bn_PasswordOK);
    buttons->addWidget(bn_PasswordCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lb_Password);
    layout->addWidget(PasswordField);
    layout->addLayout(buttons);
    // The dialog takes the layout's size hint and cannot be resized, so retranslated captions
    // resize it on their own.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(bn_PasswordOK, &QPushButton::clicked, this, &PasswordDialog::bn_PasswordOKClick);
    connect(bn_PasswordCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The language file is asked through languageFile_ at each use, so the hook sees a language
    // chosen after construction.
    new TextEditHook(
        *this, [this] { return languageFile_(); }, messages);
}

bool PasswordDialog::ShowModal(Tfm_Password& dialog)
{
    // Translating at every showing picks up a language change made since the last one.
    ChangeLanguage(*this, languageFile_(), LabelSection);
    PasswordField->setText(toQString(dialog.PasswordField));
    PasswordField->setFocus();
    shown_ = &dialog;
    const bool confirmed = exec() == QDialog::Accepted;
    shown_ = nullptr;
    return confirmed;
}

void PasswordDialog::bn_PasswordOKClick()
{
    // With no Tfm_Password being shown there is nothing to hand the entry to, so the click is
    // ignored.
    if (!shown_)
        return;
    shown_->PasswordField = fromQString(PasswordField->text());
    if (shown_->bn_PasswordOKClick()) {
        accept();
        return;
    }
    // The refused entry stays selected, so the next keystroke replaces it.
    PasswordField->selectAll();
    PasswordField->setFocus();
}

} // namespace talvix
