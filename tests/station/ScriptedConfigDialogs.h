#pragma once
// The configuration editors as a test scripts them: the editor answers with what the test's editor
// function makes of the request (Cancel when there is none). Every request is kept; whileShown
// runs while an editor is open, so a test can look at the station behind it.

#include <functional>
#include <optional>
#include <vector>

#include "maintenance/ConfigTransferDialogs.h"

namespace talvix::test {

class ScriptedConfigDialogs final : public ConfigTransferDialogs {
public:
    ConfigEditorResult ShowConfigEditor(const ConfigEditorRequest& request) override
    {
        editorRequests.push_back(request);
        if (whileShown)
            whileShown();
        if (editor)
            return editor(request);
        return { std::nullopt, TModalResult::mrCancel, request.DefaultDialogConfigPath };
    }

    std::function<ConfigEditorResult(const ConfigEditorRequest&)> editor;
    std::function<void()> whileShown;
    std::vector<ConfigEditorRequest> editorRequests;
};

} // namespace talvix::test
