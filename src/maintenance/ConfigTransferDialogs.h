#pragma once
// The modal interactions of configuration and table transfer besides message boxes: the
// station's file dialog ChildOpenDialog and the configuration editor of the terminal's
// generation. The GUI shows the dialog and the editor windows, --headless cancels both, tests
// script them.

#include <optional>
#include <string>

#include "platform/FileDialogs.h"
#include "platform/MessageDialogs.h"

namespace talvix {

// The filters of ChildOpenDialog, in this order (FilterIndex counts them from 1).
inline constexpr const char* ChildOpenFilter = "Text - Files (*.txt)|*.txt|Table - Files (*.tbl)|*.tbl|"
                                               "Data - Files (*.dat)|*.dat|Config - Files (*.cfg)|*.cfg|"
                                               "Program - Files(*.mot)|*.mot|Program - File (*.s)|*.s|"
                                               "All Files (*.*)|*.*";

struct ChosenFile {
    std::string FileName;
    int FilterIndex = 1; // the filter shown when the user confirmed
};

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
    // ChildOpenDialog with ChildOpenFilter; nothing when cancelled.
    virtual std::optional<ChosenFile> ChildOpenDialog(const OpenDialogRequest& request) = 0;
    // Creates the editor, shows it modally and frees it.
    virtual ConfigEditorResult ShowConfigEditor(const ConfigEditorRequest& request) = 0;
};

} // namespace talvix
