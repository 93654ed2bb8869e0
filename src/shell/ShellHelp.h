#pragma once
// The help menu's commands without widgets. The documents are PDF files in the settings folder:
// the contents (the application title + ".pdf"), the manual and the short manual. A document
// that is not there is named in an error box instead of being handed to a viewer that would fail
// without a word; a viewer that cannot be started says so as well.

#include <functional>
#include <string>

#include "platform/DocumentOpener.h"
#include "platform/MessageDialogs.h"
#include "platform/TextLookup.h"
#include "shell/HelpCommands.h"

namespace talvix {

// The documents of the help menu, in a settings folder given with its trailing separator.
std::string HelpContentsFile(const std::string& SettingsPath);
std::string HelpManualFile(const std::string& SettingsPath);
std::string HelpShortManualFile(const std::string& SettingsPath);

// Context help (F1, help buttons) reaches this one handler. There is no help file of its own:
// every request opens the contents document, whatever the help context of the window.
void HelpHandler(HelpCommands& help, int HelpContext);

// The about box, shown modally.
class AboutBoxView {
public:
    virtual ~AboutBoxView() = default;
    virtual void ShowAboutBox() = 0;
};

class ShellHelp final : public HelpCommands {
public:
    // settingsPath is asked at each command: the folder is known only once the main window has
    // resolved it.
    ShellHelp(std::function<std::string()> settingsPath, TextLookup GetText, DocumentOpener& documents,
        MessageDialogs& messages, AboutBoxView& about);

    void contents() override; // HelpInhaltItemClick
    void manual() override; // HelpManualItemClick
    void shortManual() override; // HelpSortManualItemClick
    void about() override; // HelpAboutItemClick

    // Opens one document, or tells why not; true when the viewer was asked.
    bool openDocument(const std::string& path);

private:
    void tell(const std::string& key, const std::string& defaultText, const std::string& path);

    std::function<std::string()> settingsPath_;
    TextLookup GetText_;
    DocumentOpener& documents_;
    MessageDialogs& messages_;
    AboutBoxView& about_;
};

} // namespace talvix
