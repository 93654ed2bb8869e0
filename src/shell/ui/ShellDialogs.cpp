/*
 * Constructs the shell's dialogs from the environment's callbacks and hands them out through their
 * view interfaces. releaseNotesCandidates lists the places where Release.txt is looked for, in the
 * order they are tried.
 */
#include "shell/ui/ShellDialogs.h"

#include "shell/SettingsLayout.h"

namespace talvix {

// Members are initialised in declaration order, so environment_ is filled before the later
// initialisers read it, and documents_ and about_ exist before help_ takes them.
ShellDialogs::ShellDialogs(ShellDialogEnvironment environment)
    : environment_(std::move(environment))
    , about_([this] { return environment_.parent; }, [this] { return releaseNotesCandidates(); })
    , help_(environment_.settingsPath, environment_.GetText, documents_, environment_.messages, about_)
    , options_(environment_.languageFile, environment_.messages, &help_, environment_.parent)
    , password_(environment_.languageFile, environment_.messages, environment_.parent)
{ }

std::vector<std::string> ShellDialogs::releaseNotesCandidates() const
{
    // The first path is relative, so it resolves against the current working folder; settingsPath
    // already ends in a separator.
    std::vector<std::string> candidates { "Release.txt", environment_.settingsPath() + "Release.txt",
        environment_.progPath() + "Release.txt" };
    // An empty factory folder adds no candidate.
    if (const std::string factory = FactoryFolder(environment_.progPath()); !factory.empty())
        candidates.push_back(factory + "Release.txt");
    return candidates;
}

} // namespace talvix
