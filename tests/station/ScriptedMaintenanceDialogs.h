#pragma once
// The maintenance windows as a test scripts them: the file dialog answers with the scripted file
// (or Cancel), the yes/no question with the scripted answer; the boot-loader window runs its
// dialogue with the loop served until it closes, and is closed "by the user" when it waits for
// one, or once a test's limit of virtual time has passed. whileFileDialog runs while the file
// dialog is open and whileBootLoader once the window has been shown, so a test can look at the
// station or act on the terminal meanwhile.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "maintenance/M16CBootLoader.h"
#include "maintenance/MaintenanceDialogs.h"
#include "platform/EventLoop.h"

namespace talvix::test {

class ScriptedMaintenanceDialogs final : public MaintenanceDialogs {
public:
    explicit ScriptedMaintenanceDialogs(EventLoop& loop)
        : loop_(loop)
    { }
    std::optional<ChosenFile> ChildOpenDialog(const OpenDialogRequest& request) override
    {
        openRequests.push_back(request);
        if (whileFileDialog)
            whileFileDialog();
        return file;
    }
    bool OKBottomDlg(const std::string& TextID, const std::string& TextMsg) override
    {
        questions.push_back(TextID + ": " + TextMsg);
        return yes;
    }
    void ShowBootLoader(M16CBootLoader& window) override
    {
        ++bootLoaderShown;
        window.FormShow();
        if (whileBootLoader)
            whileBootLoader(window);
        loop_.serveUntil([&] { return window.closed() || window.waitingForUser(); }, bootLoaderLimit);
        lastCaption = window.view().Caption;
        lastMessage = window.view().PushResetText;
        lastProblem = window.problem();
        lastOutcome = window.outcome();
        if (!window.closed())
            window.FormClose();
    }

    std::optional<ChosenFile> file;
    std::vector<OpenDialogRequest> openRequests;
    std::function<void()> whileFileDialog;
    bool yes = false;
    std::vector<std::string> questions;
    int bootLoaderShown = 0;
    Millis bootLoaderLimit { 600000 };
    std::function<void(M16CBootLoader&)> whileBootLoader;
    std::string lastCaption, lastMessage, lastProblem;
    M16CBootLoader::Outcome lastOutcome = M16CBootLoader::Outcome::Running;

private:
    EventLoop& loop_;
};

} // namespace talvix::test
