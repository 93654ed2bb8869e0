/*
 * Carries the record editor's state between file and pages. A file is read whole and parsed into
 * ConfigBuf, and FormShow builds the pages from it. Writing stores back only the controls changed
 * since FormShow, then formats and saves the record. A CRC taken at read time lets OK tell whether
 * the record changed. Failures are kept in error_ and shown through the context's message dialog.
 */
#include "maintenance/ConfigRecordEditor.h"

#include "maintenance/ConfigFiles.h"
#include "maintenance/ConfigRecordPages.h"
#include "station/FileFunctions.h"

namespace talvix {

namespace {

std::uint16_t crcOf(const TConfigBuf& record)
{
    return CRCCheck(record.data(), static_cast<int>(record.size()));
}

} // namespace

ConfigRecordEditor::ConfigRecordEditor(ConfigEditorContext context)
    : context_(std::move(context))
{ }

bool ConfigRecordEditor::Create()
{
    return ReadConfigFile(context_.ConfigFileName);
}

void ConfigRecordEditor::FormShow()
{
    form_ = showFields(ConfigBuf, ConfigRecordFields());
    // shown_ copies the pages as filled, with their states applied; storeChangedFields compares
    // against this copy, so untouched controls are not written back.
    ApplyConfigRecordStates(form_, TestMode);
    shown_ = form_;
}

bool ConfigRecordEditor::ReadConfigFile(const std::string& FileName)
{
    const FileBytes file = readConfigBytes(FileName, ConfigFileLimit, true);
    if (!file.bytes) {
        error_ = file.error;
        return false;
    }
    const ConfigRecordRead read = parseConfigRecord(*file.bytes);
    if (!read.record) {
        error_ = FileName + ": " + read.error;
        return false;
    }
    // ConfigBuf and ModifyCRC change only after the whole file has parsed, so a failed read leaves
    // the editor as it was.
    ConfigBuf = *read.record;
    ModifyCRC = crcOf(ConfigBuf);
    return true;
}

bool ConfigRecordEditor::WriteConfigFile(const std::string& FileName)
{
    try {
        // A FieldError from a control that cannot be stored ends the write before any file is
        // touched.
        storeChangedFields(form_, shown_, ConfigRecordFields(), ConfigBuf);
    } catch (const FieldError& e) {
        error_ = e.what();
        return false;
    }
    error_ = writeConfigBytes(FileName, formatConfigRecord(ConfigBuf));
    return error_.empty();
}

EditorClose ConfigRecordEditor::bn_CfgOKClick()
{
    if (!WriteConfigFile(context_.ConfigFileName)) {
        showError();
        return EditorClose::StayOpen;
    }
    // Equal CRCs close with Cancel, so the caller sees no change even though the file was
    // rewritten.
    return crcOf(ConfigBuf) == ModifyCRC ? EditorClose::Cancel : EditorClose::Ok;
}

void ConfigRecordEditor::bn_CfgLoadClick()
{
    const auto file = context_.files.CfgOpenDialog({ CfgDialogTitle, CfgOpenFilter, CfgDefaultExt, "*.cfg", {} });
    if (!file)
        return;
    if (!ReadConfigFile(*file)) {
        showError();
        return;
    }
    // FormShow rebuilds both the pages and the baseline, so edits made before the load are
    // discarded.
    FormShow();
    // ModifyCRC now differs from the loaded record's CRC, so a later OK closes with Ok unless the
    // record's CRC comes to equal the bumped value.
    ++ModifyCRC;
}

void ConfigRecordEditor::bn_CfgSaveClick()
{
    const auto file = context_.files.CfgSaveDialog({ CfgDialogTitle, CfgSaveFilter, CfgDefaultExt, "noname.cfg", {} });
    // A cancelled chooser does nothing; Save leaves ModifyCRC alone, so OK still compares against
    // the record as first read.
    if (file && !WriteConfigFile(*file))
        showError();
}

void ConfigRecordEditor::L_HandshakeChanged()
{
    ApplyProtocolBlock(form_);
}

void ConfigRecordEditor::CodabarDoubleSymbolClicked(const std::string& control)
{
    talvix::CodabarDoubleSymbolClicked(form_, control);
}

void ConfigRecordEditor::showError()
{
    context_.messages.MessageDlg(error_, TMsgDlgType::mtError, mbOK);
}

} // namespace talvix
