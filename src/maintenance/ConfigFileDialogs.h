#pragma once
// The file choosers of the configuration editors' Load and Save buttons (CfgOpenDialog,
// CfgSaveDialog). The GUI shows file dialogs, tests script the choice.

#include <optional>
#include <string>

namespace talvix {

struct ConfigFileRequest {
    std::string Title;
    std::string Filter; // description and pattern separated by "|"
    std::string DefaultExt; // added to a name typed without extension
    std::string FileName; // preset name
    std::string InitialDir; // empty: wherever the chooser stands
};

class ConfigFileDialogs {
public:
    virtual ~ConfigFileDialogs() = default;
    // The chosen file, or nothing when the user cancelled.
    virtual std::optional<std::string> CfgOpenDialog(const ConfigFileRequest& request) = 0;
    virtual std::optional<std::string> CfgSaveDialog(const ConfigFileRequest& request) = 0;
};

// What both editors' dialogs show; the filter texts are the editors' own, misspelling included.
inline constexpr const char* CfgDialogTitle = "Save Configuration";
inline constexpr const char* CfgOpenFilter = "Configurations-Datei|*.cfg";
inline constexpr const char* CfgSaveFilter = "Configuaration-Datei|*.cfg";
inline constexpr const char* CfgDefaultExt = "cfg";

} // namespace talvix
