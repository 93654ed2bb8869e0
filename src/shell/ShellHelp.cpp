/*
 * Implements the help menu. Each command asks settingsPath_ for the current folder and builds the
 * document's path. openDocument checks that the file exists before handing it to the document
 * opener, and reports either failure in an error box.
 */
#include "shell/ShellHelp.h"

#include <filesystem>

namespace talvix {

namespace {

const char* const ApplicationTitle = "Talvix5";

} // namespace

std::string HelpContentsFile(const std::string& SettingsPath)
{
    return SettingsPath + ApplicationTitle + ".pdf";
}

std::string HelpManualFile(const std::string& SettingsPath)
{
    return SettingsPath + "Bedienungsanleitung_Brennor.pdf";
}

std::string HelpShortManualFile(const std::string& SettingsPath)
{
    return SettingsPath + "Kurzanleitung_Brennor.pdf";
}

ShellHelp::ShellHelp(std::function<std::string()> settingsPath, TextLookup GetText, DocumentOpener& documents,
    MessageDialogs& messages, AboutBoxView& about)
    : settingsPath_(std::move(settingsPath))
    , GetText_(std::move(GetText))
    , documents_(documents)
    , messages_(messages)
    , about_(about)
{ }

void ShellHelp::contents()
{
    openDocument(HelpContentsFile(settingsPath_()));
}

void ShellHelp::manual()
{
    openDocument(HelpManualFile(settingsPath_()));
}

void ShellHelp::shortManual()
{
    openDocument(HelpShortManualFile(settingsPath_()));
}

void ShellHelp::about()
{
    about_.ShowAboutBox();
}

void HelpHandler(HelpCommands& help, int /*HelpContext*/)
{
    help.contents();
}

bool ShellHelp::openDocument(const std::string& path)
{
    std::error_code error;
    // The error_code form keeps a path that cannot be examined from throwing; such a path counts
    // as missing.
    if (!std::filesystem::is_regular_file(path, error)) {
        tell("msg_HelpFileMissing", "Die Datei %s ist nicht vorhanden.", path);
        return false;
    }
    if (!documents_.OpenDocument(path)) {
        tell("msg_HelpFileNotOpened", "Die Datei %s kann nicht angezeigt werden.", path);
        return false;
    }
    return true;
}

void ShellHelp::tell(const std::string& key, const std::string& defaultText, const std::string& path)
{
    // GetText_ receives the key and the German default text; FillPlaceholder then combines the
    // result with path before the error box is shown.
    messages_.MessageDlg(FillPlaceholder(GetText_(key, defaultText), path), TMsgDlgType::mtError, mbOK);
}

} // namespace talvix
