#pragma once
// Every dialog of the windowed program in one place, so that each can be exchanged for its real
// window as it is built. The message boxes and the file chooser are windows already. The
// general options, the password, the port dialogs and the "Select Port" question still answer
// as --headless does (told on standard error), and the help menu's commands do nothing yet.

#include <ostream>

#include "shell/HelpCommands.h"
#include "shell/TextCatalogue.h"
#include "shell/headless/NonInteractiveDialogs.h"
#include "shell/ui/QtFileDialogs.h"
#include "shell/ui/QtMessageDialogs.h"
#include "station/headless/HeadlessStations.h"

namespace talvix {

struct GuiDialogs {
    GuiDialogs(const MessageBoxTexts& texts, std::ostream& notices)
        : messages(texts)
        , password(notices)
        , options(notices)
        , ports(notices)
        , selectPort(notices)
    { }
    QtMessageDialogs messages;
    QtFileDialogs files;
    NonInteractivePasswordView password;
    NonInteractiveOptionsView options;
    HeadlessPortDialogs ports;
    NonInteractiveSelectPort selectPort;
    NoHelpCommands help;
};

} // namespace talvix
