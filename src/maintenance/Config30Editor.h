#pragma once
// What Tfm_Config30 does apart from its widgets: the file image ConfigBuffer with its block
// pointers, the change detection by ModifyCRC over the first Size bytes, CfgLoad and CfgSave
// (also used without a window by the configuration load of a station), the buttons, and the
// serial-number rules of the "System" page.
//
// Invariants: an image is only ever a whole configuration whose blocks all fit (a file that is
// not one changes nothing); form() is what the pages show of it since the last FormShow, and
// collecting stores only the fields whose controls changed since then. Nothing is written but by
// OK (ConfigFileName, when changed), Save and CfgSave (the file named).

#include <cstdint>
#include <optional>
#include <string>

#include "maintenance/Config30Image.h"
#include "maintenance/ConfigRecordEditor.h"
#include "maintenance/FormState.h"

namespace talvix {

class Config30Editor {
public:
    // The fixed texts of the editor's questions.
    static constexpr const char* OlderFileQuestion
        = "Config-File is older than the current Config-File.  Overwrite now?";
    static constexpr const char* RebuildDateQuestion = "Rebuild creation date?";
    static constexpr const char* OverwriteQuestion = "Config file is already exists.  Overwrite now?";

    explicit Config30Editor(ConfigEditorContext context);

    // FormCreate: reads ConfigFileName; false (the reason in error()) when it cannot.
    bool Create();
    // FormShow: fills the pages Info, Dev, Keyboard, Sound, Display. Needs a configuration.
    void FormShow();

    enum class ReadResult { Read, Declined, Failed };
    // Reads a file; a file older (lower device Typ) than the configuration shown is taken only
    // when the user agrees. Failed (error() set) and Declined leave everything as it was.
    ReadResult ReadConfigFile(const std::string& FileName);
    // Writes the first Size bytes; false (error() set) when the file cannot be written.
    bool WriteConfigFile(const std::string& FileName);
    // Collects the pages into the blocks; true when the configuration now differs from the one
    // read. Throws FieldError (nothing collected) for a text that cannot be stored.
    bool UpdateConfigBuf();

    // ReadConfigFile, then SerNo := SerialNo (also when the older file was declined), then
    // FormShow; a file that cannot be read changes nothing.
    ReadResult CfgLoad(const std::string& FileName, const std::string& SerialNo);
    // UpdateConfigBuf, then WriteConfigFile; false (error() set) on either failing.
    bool CfgSave(const std::string& FileName);

    EditorClose bn_CfgOKClick();
    void bn_CfgLoadClick();
    void bn_CfgSaveClick();

    // The serial-number edit: the user typed in it; the edit was left (asks whether to rebuild
    // the creation date with today, a day number of DayNumberOf); Alt+Shift+left press on
    // ed_DevName opens it for a new number.
    void SerialNumberTyped() { serialNumberChanged_ = true; }
    void SerialNumberLeft(int today);
    void DevNameAltShiftPressed();

    bool HasConfiguration() const { return image_.has_value(); }
    const Config30Image& image() const { return *image_; }
    FormState& form() { return form_; }
    const FormState& form() const { return form_; }
    const std::string& error() const { return error_; }
    const ConfigEditorContext& context() const { return context_; }

    std::uint16_t ModifyCRC = 0;

private:
    std::uint16_t crc() const;
    void showError();

    ConfigEditorContext context_;
    std::optional<Config30Image> image_;
    FormState form_;
    FormState shown_;
    std::string error_;
    bool serialNumberChanged_ = false;
};

} // namespace talvix
