#pragma once
// The dialogs of configuration and table transfer as a test scripts them: the file dialog answers
// with the scripted choice (Cancel when there is none), the editor with what the test's editor
// function makes of the request (Cancel when there is none). Every request is kept; whileShown
// runs while a dialog is open, so a test can look at the station behind it.

#include <functional>
#include <optional>
#include <vector>

#include "maintenance/ConfigTransferDialogs.h"

namespace talvix::test {

class ScriptedConfigDialogs final : public ConfigTransferDialogs {
public:
    std::optional<ChosenFile> ChildOpenDialog(const OpenDialogRequest& request) override
    {
        fileRequests.push_back(request);
        if (whileShown)
            whileShown();
        return chosen;
    }
    ConfigEditorResult ShowConfigEditor(const ConfigEditorRequest& request) override
    {
        editorRequests.push_back(request);
        if (whileShown)
            whileShown();
        if (editor)
            return editor(request);
        return { std::nullopt, TModalResult::mrCancel, request.DefaultDialogConfigPath };
    }

    std::optional<ChosenFile> chosen; // nothing: Cancel
    std::function<ConfigEditorResult(const ConfigEditorRequest&)> editor;
    std::function<void()> whileShown;
    std::vector<OpenDialogRequest> fileRequests;
    std::vector<ConfigEditorRequest> editorRequests;
};

} // namespace talvix::test
