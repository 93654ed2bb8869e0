#pragma once
// The dialogs of configuration and table transfer as a test scripts them: the file dialog answers
// with the scripted choice (Cancel when there is none), the editor with what the test's editor
// function makes of the request (Cancel when there is none). Every request is kept.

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
        return chosen;
    }
    ConfigEditorResult ShowConfigEditor(const ConfigEditorRequest& request) override
    {
        editorRequests.push_back(request);
        if (editor)
            return editor(request);
        return { std::nullopt, TModalResult::mrCancel, request.DefaultDialogConfigPath };
    }

    std::optional<ChosenFile> chosen; // nothing: Cancel
    std::function<ConfigEditorResult(const ConfigEditorRequest&)> editor;
    std::vector<OpenDialogRequest> fileRequests;
    std::vector<ConfigEditorRequest> editorRequests;
};

} // namespace talvix::test
