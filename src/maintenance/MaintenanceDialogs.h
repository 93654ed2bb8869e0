#pragma once
// The modal windows a station's maintenance operations open: the station's file dialog
// ChildOpenDialog (software update, table load, configuration load), the yes/no question
// TOKBottomDlg and the boot-loader window Tfm_Startup. The GUI shows its dialogs, --headless
// answers without asking (file choice cancelled, No, the boot loader run without a window until
// it ends), tests script the answers.

#include <optional>
#include <string>

#include "platform/FileDialogs.h"

namespace talvix {

class M16CBootLoader;

// The filters of ChildOpenDialog, in this order (FilterIndex counts them from 1).
inline constexpr const char* ChildOpenFilter = "Text - Files (*.txt)|*.txt|Table - Files (*.tbl)|*.tbl|"
                                               "Data - Files (*.dat)|*.dat|Config - Files (*.cfg)|*.cfg|"
                                               "Program - Files(*.mot)|*.mot|Program - File (*.s)|*.s|"
                                               "All Files (*.*)|*.*";

struct ChosenFile {
    std::string FileName;
    int FilterIndex = 1; // the filter shown when the user confirmed
};

class MaintenanceDialogs {
public:
    virtual ~MaintenanceDialogs() = default;

    // ChildOpenDialog; nothing when cancelled.
    virtual std::optional<ChosenFile> ChildOpenDialog(const OpenDialogRequest& request) = 0;
    // TOKBottomDlg with SetText(MainForm, TextID, TextMsg): the text under TextID as the question,
    // TextMsg as the second line. True for Yes.
    virtual bool OKBottomDlg(const std::string& TextID, const std::string& TextMsg) = 0;
    // Tfm_Startup shown modally; returns once it has closed (FormClose has run), however it
    // ended.
    virtual void ShowBootLoader(M16CBootLoader& window) = 0;
};

} // namespace talvix
