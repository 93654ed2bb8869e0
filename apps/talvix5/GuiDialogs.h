#pragma once
// Every dialog of the windowed program in one place. What a dialog needs of the main window
// (language file, folders, texts, settings file) it asks when it is used, through the form set
// with attach(), so the dialogs can be made before the main window exists.

#include <QWidget>

#include "maintenance/ui/QtConfigTransferDialogs.h"
#include "maintenance/ui/QtMaintenanceDialogs.h"
#include "platform/EventLoop.h"
#include "port/ui/QtPortDialogs.h"
#include "port/ui/QtSelectPortDialog.h"
#include "shell/ShellHelp.h"
#include "shell/TMainForm.h"
#include "shell/TextCatalogue.h"
#include "shell/ui/QtFileDialogs.h"
#include "shell/ui/QtMessageDialogs.h"
#include "shell/ui/ShellDialogs.h"
#include "shell/ui/TOKBottomDlg.h"
#include "station/StandardStationFactory.h"

namespace talvix {

// The editors' help button has no context of its own; the handler ignores the number anyway.
inline constexpr int ConfigEditorHelpContext = 0;

class GuiDialogs {
public:
    GuiDialogs(EventLoop& loop, const MessageBoxTexts& texts, QWidget& window)
        : messages(texts)
        , selectPort([&window] { return &window; })
        , shell_({ [this] { return form().Settings().LanguageFile; }, [this] { return form().Settings().SettingsPath; },
              [this] { return form().Settings().ProgPath; },
              [this](const std::string& id, const std::string& fallback) { return form().GetText(id, fallback); },
              messages, &window })
        , ports_({ loop, [this] { return ComPortNames(&form().Settings().InitFile()); },
              [this] { return form().Settings().LanguageFile; },
              [this](const std::string& id, const std::string& fallback) { return form().GetText(id, fallback); },
              messages, [&window]() -> QWidget* { return &window; } })
        , config_(
              &window, [this] { return form().Settings().LanguageFile; }, messages,
              [this] { HelpHandler(help(), ConfigEditorHelpContext); })
        , maintenance_(&window, [this, &window](const std::string& TextID, const std::string& TextMsg) {
            TOKBottomDlg question(&window);
            question.SetText(form(), TextID, TextMsg);
            return question.exec() == TOKBottomDlg::Yes;
        })
    { }

    // The dialogs are used only after the form's FormCreate, which they ask for its settings.
    void attach(const TMainForm& form) { form_ = &form; }

    PasswordDialogView& password() { return shell_.password(); }
    OptionsDialogView& options() { return shell_.options(); }
    HelpCommands& help() { return shell_.help(); }
    // What every station opens.
    StationDialogs stations() { return { messages, ports_, config_, maintenance_ }; }

    QtMessageDialogs messages;
    QtFileDialogs files;
    QtSelectPortDialog selectPort;

private:
    const TMainForm& form() const { return *form_; }

    const TMainForm* form_ = nullptr;
    ShellDialogs shell_;
    QtPortDialogs ports_;
    QtConfigTransferDialogs config_;
    QtMaintenanceDialogs maintenance_;
};

} // namespace talvix
