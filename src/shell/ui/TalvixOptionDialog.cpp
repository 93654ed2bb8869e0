/*
 * Builds the options window once and ties it to whichever Tfm_TalvixOption state ShowModal is
 * showing. The constructor names the widgets, lays out the fields beside a column of buttons and
 * routes each edit to the state through shown_, which is set only while exec() runs, so changes
 * made outside a showing reach no state. ShowModal translates the dialog, loads the state's values
 * and runs it modally; Help and F1 are wired only when a help handler is given.
 */
#include "shell/ui/TalvixOptionDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "shell/ShellHelp.h"
#include "shell/TextCatalogue.h"
#include "shell/ui/ContextHelp.h"
#include "shell/ui/DialogTranslation.h"
#include "shell/ui/QtText.h"
#include "shell/ui/TextEditHook.h"

namespace talvix {

namespace {

// Gives a widget its object name and hands it back. The names matter: TextEditHook treats unnamed
// widgets as part of their parent, and EditText writes a control's text under its object name.
template <class W> W* named(W* widget, const char* name)
{
    widget->setObjectName(name);
    return widget;
}

} // namespace

TalvixOptionDialog::TalvixOptionDialog(
    std::function<std::string()> languageFile, MessageDialogs& messages, HelpCommands* help, QWidget* parent)
    : QDialog(parent)
    , languageFile_(std::move(languageFile))
{
    // As the form's object name this is also its EditText key, minus the first character:
    // "fm_TalvixOption".
    setObjectName("Tfm_TalvixOption");
    setWindowTitle("Talvix-Option");
    lb_OptionPassword = named(new QLabel("Password", this), "lb_OptionPassword");
    EditPassword = named(new QLineEdit(this), "EditPassword");
    lb_OptionEditor = named(new QLabel("Editor", this), "lb_OptionEditor");
    EditEditor = named(new QLineEdit(this), "EditEditor");
    lb_OptionWinState = named(new QCheckBox("Starten als Icon", this), "lb_OptionWinState");
    bn_OptionOK = named(new QPushButton("OK", this), "bn_OptionOK");
    bn_OptionCancel = named(new QPushButton("Cancel", this), "bn_OptionCancel");
    bn_OptionHelp = named(new QPushButton("Help", this), "bn_OptionHelp");
    lb_OptionPassword->setBuddy(EditPassword);
    lb_OptionEditor->setBuddy(EditEditor);
    EditPassword->setMinimumWidth(280);
    bn_OptionOK->setDefault(true);

    auto* fields = new QVBoxLayout;
    fields->addWidget(lb_OptionPassword);
    fields->addWidget(EditPassword);
    fields->addWidget(lb_OptionEditor);
    fields->addWidget(EditEditor);
    fields->addSpacing(6);
    fields->addWidget(lb_OptionWinState);
    fields->addStretch();
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(bn_OptionOK);
    buttons->addWidget(bn_OptionCancel);
    buttons->addWidget(bn_OptionHelp);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);

    connect(bn_OptionOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(bn_OptionCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(EditPassword, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (shown_)
            shown_->EditPasswordChange(fromQString(text));
    });
    connect(EditEditor, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (shown_)
            shown_->EditEditorChange(fromQString(text));
    });
    // clicked fires only on the user's click, not on setChecked, and the state's handler gets the
    // click without the new checked value.
    connect(lb_OptionWinState, &QCheckBox::clicked, this, [this] {
        if (shown_)
            shown_->lb_OptionWinStateClick();
    });
    if (help) {
        connect(bn_OptionHelp, &QPushButton::clicked, this, [help] { HelpHandler(*help, OptionsHelpContext); });
        RouteContextHelp(*this, *help, OptionsHelpContext);
    }
    // The hook becomes a QObject child of this dialog, which deletes it; the lambda reads
    // languageFile_ at each click, not once here.
    new TextEditHook(
        *this, [this] { return languageFile_(); }, messages);
}

bool TalvixOptionDialog::ShowModal(Tfm_TalvixOption& dialog)
{
    ChangeLanguage(*this, languageFile_(), LabelSection);
    {
        // Blocked so that filling the fields is not passed to the textChanged handlers as if the
        // user had typed it.
        const QSignalBlocker blockPassword(EditPassword);
        const QSignalBlocker blockEditor(EditEditor);
        EditPassword->setText(toQString(dialog.EditPassword()));
        EditEditor->setText(toQString(dialog.EditEditor()));
        lb_OptionWinState->setChecked(dialog.StartAsIcon());
    }
    // Set only after loading and cleared as soon as exec() returns, so edits reach the state only
    // during this showing.
    shown_ = &dialog;
    EditPassword->setFocus();
    const bool confirmed = exec() == QDialog::Accepted;
    shown_ = nullptr;
    return confirmed;
}

} // namespace talvix
