/*
 * ShowMessage and MessageDlg build a QMessageBox without any of Qt's standard buttons. run then
 * adds one push button for each bit set in the mask, in table order, captioned from texts_ by its
 * key. After the box closes, run maps the clicked button back to its TModalResult. lookOf picks
 * the title key and the icon for each dialog type.
 */
#include "shell/ui/QtMessageDialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <array>
#include <map>

#include "shell/SettingsLayout.h"
#include "shell/ui/QtText.h"

namespace talvix {
namespace {

// One row per button: its bit in the mask, its catalogue key (also its object name), the Qt role
// that places it, and the result it answers.
struct ButtonKind {
    TMsgDlgBtn button;
    const char* key;
    QMessageBox::ButtonRole role;
    TModalResult result;
};

// In the order the buttons are laid out.
constexpr std::array<ButtonKind, 11> Buttons { {
    { mbYes, "SMsgDlgYes", QMessageBox::YesRole, TModalResult::mrYes },
    { mbNo, "SMsgDlgNo", QMessageBox::NoRole, TModalResult::mrNo },
    { mbOK, "SMsgDlgOK", QMessageBox::AcceptRole, TModalResult::mrOk },
    { mbCancel, "SMsgDlgCancel", QMessageBox::RejectRole, TModalResult::mrCancel },
    { mbAbort, "SMsgDlgAbort", QMessageBox::RejectRole, TModalResult::mrAbort },
    { mbRetry, "SMsgDlgRetry", QMessageBox::AcceptRole, TModalResult::mrRetry },
    { mbIgnore, "SMsgDlgIgnore", QMessageBox::AcceptRole, TModalResult::mrIgnore },
    { mbAll, "SMsgDlgAll", QMessageBox::YesRole, TModalResult::mrAll },
    { mbNoToAll, "SMsgDlgNoToAll", QMessageBox::NoRole, TModalResult::mrNoToAll },
    { mbYesToAll, "SMsgDlgYesToAll", QMessageBox::YesRole, TModalResult::mrYesToAll },
    { mbHelp, "SMsgDlgHelp", QMessageBox::HelpRole, TModalResult::mrNone },
} };

struct TypeLook {
    const char* titleKey; // nullptr: the application title
    QMessageBox::Icon icon;
};

// mtCustom, like any value not listed, gets no title key, so the application title and no icon.
TypeLook lookOf(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning:
        return { "SMsgDlgWarning", QMessageBox::Warning };
    case TMsgDlgType::mtError:
        return { "SMsgDlgError", QMessageBox::Critical };
    case TMsgDlgType::mtInformation:
        return { "SMsgDlgInformation", QMessageBox::Information };
    case TMsgDlgType::mtConfirmation:
        return { "SMsgDlgConfirm", QMessageBox::Question };
    case TMsgDlgType::mtCustom:
        break;
    }
    return { nullptr, QMessageBox::NoIcon };
}

} // namespace

void QtMessageDialogs::ShowMessage(const std::string& text)
{
    QMessageBox box(
        QMessageBox::NoIcon, ApplicationTitle, toQString(text), QMessageBox::NoButton, QApplication::activeWindow());
    // The plain message always has a single OK button, and its answer is dropped.
    run(box, mbOK);
}

TModalResult QtMessageDialogs::MessageDlg(const std::string& text, TMsgDlgType type, unsigned buttons)
{
    const TypeLook look = lookOf(type);
    // Only the types with a title key look a caption up; the others keep ApplicationTitle.
    const QString title = look.titleKey ? toQString(texts_.LoadLanguageString(look.titleKey)) : ApplicationTitle;
    QMessageBox box(look.icon, title, toQString(text), QMessageBox::NoButton, QApplication::activeWindow());
    return run(box, buttons);
}

TModalResult QtMessageDialogs::run(QMessageBox& box, unsigned buttons)
{
    // Maps each added button to its result, since clickedButton() returns only the widget.
    std::map<QAbstractButton*, TModalResult> results;
    QAbstractButton* escape = nullptr;
    for (const ButtonKind& kind : Buttons) {
        if (!(buttons & kind.button))
            continue;
        QPushButton* button = box.addButton(toQString(texts_.LoadLanguageString(kind.key)), kind.role);
        button->setObjectName(kind.key);
        results[button] = kind.result;
        // Escape refuses as the box's own Cancel, else No, else Abort would.
        if (kind.button == mbCancel || (!escape && (kind.button == mbNo || kind.button == mbAbort)))
            escape = button;
    }
    // Example: Yes|No|Cancel makes No the escape button first, then Cancel replaces it;
    // Retry|Abort takes Abort; Yes|OK sets none, so Escape leaves the box only as Qt allows.
    if (escape)
        box.setEscapeButton(escape);
    box.exec();
    const auto chosen = results.find(box.clickedButton());
    // Any button missing from the map, including a null one, answers mrCancel.
    return chosen != results.end() ? chosen->second : TModalResult::mrCancel;
}

} // namespace talvix
