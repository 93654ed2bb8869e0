#pragma once
// The shell's dialogs for the windowed program, made once at start and kept: the general options
// dialog, the password dialog and the help commands (documents with the desktop's viewer, the
// about box). What they need of the main window is asked when they are used, so they can be made
// before the main window has resolved its folders.

#include <QWidget>
#include <functional>
#include <string>

#include "platform/MessageDialogs.h"
#include "platform/TextLookup.h"
#include "shell/ShellHelp.h"
#include "shell/ui/DesktopDocuments.h"
#include "shell/ui/PasswordDialog.h"
#include "shell/ui/TInfoBox.h"
#include "shell/ui/TalvixOptionDialog.h"

namespace talvix {

struct ShellDialogEnvironment {
    std::function<std::string()> languageFile; // TMainForm's LanguageFile
    std::function<std::string()> settingsPath; // with its trailing separator
    std::function<std::string()> progPath;
    TextLookup GetText;
    MessageDialogs& messages;
    QWidget* parent = nullptr; // the main window, when it exists already
};

class ShellDialogs {
public:
    explicit ShellDialogs(ShellDialogEnvironment environment);

    OptionsDialogView& options() { return options_; }
    PasswordDialogView& password() { return password_; }
    HelpCommands& help() { return help_; }

    // Where "Release.txt" is looked for: the current folder (as the Windows program did), the
    // settings folder, the program folder, the factory folder of an installed program.
    std::vector<std::string> releaseNotesCandidates() const;

private:
    ShellDialogEnvironment environment_;
    DesktopDocuments documents_;
    InfoBoxView about_;
    ShellHelp help_;
    TalvixOptionDialog options_;
    PasswordDialog password_;
};

} // namespace talvix
