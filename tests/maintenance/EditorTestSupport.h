/*
 * Test doubles for the message boxes and file choosers. Each one records what the code under test
 * showed or asked, and returns answers the test set in advance. EditorRig puts one of each
 * together with a temporary folder. It hands them to the editor as one context, with the work file
 * and the configs folder both placed inside that folder.
 */
#pragma once
// What the editor tests share: the message boxes and file choosers as a test scripts them, and a
// folder with the editor's work file.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "maintenance/ConfigFileDialogs.h"
#include "maintenance/ConfigRecordEditor.h"
#include "platform/MessageDialogs.h"
#include "support/TempDir.h"

namespace talvix::test {

class ScriptedMessages final : public MessageDialogs {
public:
    void ShowMessage(const std::string& text) override { shown.push_back(text); }
    // Each call takes the next queued answer, so a test lists its answers in the order the dialogs
    // will appear. Once the queue runs dry, every further dialog gets mrCancel.
    TModalResult MessageDlg(const std::string& text, TMsgDlgType, unsigned) override
    {
        shown.push_back(text);
        if (answers.empty())
            return TModalResult::mrCancel;
        const TModalResult answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::vector<std::string> shown;
    std::deque<TModalResult> answers; // then Cancel
};

class ScriptedFileChoosers final : public ConfigFileDialogs {
public:
    std::optional<std::string> CfgOpenDialog(const ConfigFileRequest& request) override
    {
        opened.push_back(request);
        return openAnswer;
    }
    std::optional<std::string> CfgSaveDialog(const ConfigFileRequest& request) override
    {
        saved.push_back(request);
        return saveAnswer;
    }
    std::optional<std::string> openAnswer, saveAnswer;
    std::vector<ConfigFileRequest> opened, saved;
};

struct EditorRig {
    // The work file path is the same one workFile() returns, so a test can read afterwards what
    // the editor wrote there.
    ConfigEditorContext context() { return { messages, files, folder / "Config.tmp", folder / "configs/" }; }
    std::string workFile() const { return folder / "Config.tmp"; }

    TempDir folder;
    ScriptedMessages messages;
    ScriptedFileChoosers files;
};

} // namespace talvix::test
