#pragma once
// The configuration editor of the terminal's generation, as configuration transfer opens it (the
// file dialog of table and configuration load is the station's ChildOpenDialog,
// MaintenanceDialogs). The GUI shows the editor windows, --headless cancels, tests script them.

#include <optional>
#include <string>

#include "platform/MessageDialogs.h"

namespace talvix {

// Tfm_Config below generation 30, Tfm_Config30 from 30 on.
enum class ConfigEditorKind { Tfm_Config, Tfm_Config30 };

struct ConfigEditorRequest {
    ConfigEditorKind editor = ConfigEditorKind::Tfm_Config;
    // The editor reads this file when it is created and writes it when OK confirms a change.
    std::string ConfigFileName;
    bool TestMode = false;
    // Start folder of the editor's own Load and Save dialogs.
    std::string DefaultDialogConfigPath;
};

struct ConfigEditorResult {
    // The editor could not be created or shown (its file could not be read): why.
    std::optional<std::string> failure;
    // mrOk only when the user confirmed a changed configuration, which is then in ConfigFileName.
    TModalResult ModalResult = TModalResult::mrCancel;
    // Where the editor's file dialogs were left.
    std::string DefaultDialogConfigPath;
};

class ConfigTransferDialogs {
public:
    virtual ~ConfigTransferDialogs() = default;
    // Creates the editor, shows it modally and frees it.
    virtual ConfigEditorResult ShowConfigEditor(const ConfigEditorRequest& request) = 0;
};

} // namespace talvix
