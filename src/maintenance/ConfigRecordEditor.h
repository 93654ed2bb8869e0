#pragma once
// What Tfm_Config does apart from its widgets: the record ConfigBuf, the change detection by
// ModifyCRC, and its buttons. The window shows form() in its controls, copies every edit back into
// form() and calls the button operations; tests drive it the same way without a window.
//
// Invariants: ConfigBuf is always a whole record read from a file (a file that cannot be read
// changes nothing); form() is what the pages show of it since the last FormShow, and only the
// fields whose controls changed since then are collected into it. Nothing is written except by
// OK (ConfigFileName) and Save (the chosen file).

#include <cstdint>
#include <string>

#include "maintenance/ConfigFileDialogs.h"
#include "maintenance/ConfigRecord.h"
#include "maintenance/FormState.h"
#include "platform/MessageDialogs.h"

namespace talvix {

// What an editor is given by whoever opens it.
struct ConfigEditorContext {
    MessageDialogs& messages;
    ConfigFileDialogs& files;
    std::string ConfigFileName;
    // Start folder of the Load and Save dialogs; the generation-30 editor moves it to the folder
    // of each file it loads or saves.
    std::string DefaultDialogConfigPath;
};

// How a button left the editor.
enum class EditorClose { StayOpen, Ok, Cancel };

class ConfigRecordEditor {
public:
    explicit ConfigRecordEditor(ConfigEditorContext context);

    // FormCreate: reads ConfigFileName; false (with the reason in error()) when it cannot.
    bool Create();
    // FormShow: fills every page from ConfigBuf.
    void FormShow();

    // Reads a file into ConfigBuf and sets ModifyCRC; a file that is not a configuration leaves
    // everything as it was and sets error().
    bool ReadConfigFile(const std::string& FileName);
    // Collects the pages into ConfigBuf and writes it; false (error() set) when a field cannot be
    // stored or the file not be written.
    bool WriteConfigFile(const std::string& FileName);

    // The buttons. OK writes ConfigFileName and closes with Ok only when the record differs from
    // what was read; an error (shown) keeps the window open.
    EditorClose bn_CfgOKClick();
    void bn_CfgLoadClick();
    void bn_CfgSaveClick();

    // The user's reactions the pages follow at once.
    void L_HandshakeChanged();
    void CodabarDoubleSymbolClicked(const std::string& control);

    FormState& form() { return form_; }
    const FormState& form() const { return form_; }
    const std::string& error() const { return error_; }
    const ConfigEditorContext& context() const { return context_; }

    TConfigBuf ConfigBuf = ClearedConfigBuf();
    std::uint16_t ModifyCRC = 0;
    // Set before showing: the terminal has no serial number yet; opens the hardware lists.
    bool TestMode = false;

private:
    void showError();

    ConfigEditorContext context_;
    FormState form_;
    FormState shown_;
    std::string error_;
};

} // namespace talvix
