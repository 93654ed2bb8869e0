/*
 * Edits one generation-30 configuration held in image_. Reading a file parses it and sets
 * ModifyCRC to the CRC of its first Size bytes. FormShow fills form_ from the buffer and keeps a
 * copy in shown_. UpdateConfigBuf stores back only the fields that differ between the two, then
 * compares the CRC with ModifyCRC to decide whether anything changed. The button handlers chain
 * these steps: OK writes ConfigFileName only on a change, Load keeps the serial number currently
 * typed, and Save writes to a chosen file. Failures leave their text in error_ for showError.
 */
#include "maintenance/Config30Editor.h"

#include <filesystem>

#include "maintenance/Config30Pages.h"
#include "maintenance/ConfigFiles.h"
#include "platform/ShellPaths.h"
#include "platform/Windows1252.h"
#include "station/FileFunctions.h"

namespace talvix {

namespace {

// SerNo follows the device block's ID (2 bytes), Size and Typ; its 9 bytes match the ed_DevSerNo
// field at d+4.
constexpr std::size_t SerNoOffset = 4;
constexpr std::size_t SerNoSize = 9;

} // namespace

Config30Editor::Config30Editor(ConfigEditorContext context)
    : context_(std::move(context))
{ }

bool Config30Editor::Create()
{
    // Only a full read counts as created; Declined or Failed both give false.
    return ReadConfigFile(context_.ConfigFileName) == ReadResult::Read;
}

std::uint16_t Config30Editor::crc() const
{
    // Covers only the Size bytes of the file, so the zeroed rest of the buffer never affects it;
    // needs image_ set.
    return CRCCheck(image_->ConfigBuffer.data(), static_cast<int>(image_->layout.Size));
}

void Config30Editor::FormShow()
{
    // shown_ is the baseline that storeChangedFields compares form_ against, so only controls
    // edited after this call get stored.
    form_ = showFields(image_->ConfigBuffer, Config30Fields(image_->layout));
    ApplyConfig30States(form_, image_->layout);
    shown_ = form_;
}

Config30Editor::ReadResult Config30Editor::ReadConfigFile(const std::string& FileName)
{
    const FileBytes file = readConfigBytes(FileName, Config30BufferSize, false);
    if (!file.bytes) {
        error_ = file.error;
        return ReadResult::Failed;
    }
    Config30Read read = parseConfig30(*file.bytes);
    if (!read.image) {
        error_ = FileName + ": " + read.error;
        return ReadResult::Failed;
    }
    // The age check applies only when a configuration is already loaded. For example, current Typ
    // 32 and file Typ 31 asks; any answer but Yes keeps the old image and ModifyCRC.
    if (image_ && read.image->DevTyp() < image_->DevTyp()
        && context_.messages.MessageDlg(OlderFileQuestion, TMsgDlgType::mtConfirmation, mbYes | mbNo)
            != TModalResult::mrYes)
        return ReadResult::Declined;
    image_ = std::move(read.image);
    // A freshly read file starts out as unchanged.
    ModifyCRC = crc();
    return ReadResult::Read;
}

bool Config30Editor::WriteConfigFile(const std::string& FileName)
{
    // Assigned on every write, so an empty result also clears an earlier error.
    error_ = writeConfigBytes(FileName, image_->fileBytes());
    return error_.empty();
}

bool Config30Editor::UpdateConfigBuf()
{
    storeChangedFields(form_, shown_, Config30Fields(image_->layout), image_->ConfigBuffer);
    // Edits that end with the same bytes, and so the same CRC, count as no change.
    return crc() != ModifyCRC;
}

Config30Editor::ReadResult Config30Editor::CfgLoad(const std::string& FileName, const std::string& SerialNo)
{
    const ReadResult read = ReadConfigFile(FileName);
    // Declined falls through, so the serial number is still written into the image that was kept.
    if (read == ReadResult::Failed)
        return read;
    // For example, DevBufPnt 12 puts SerNo at bytes 16 to 24.
    const std::size_t serNo = image_->layout.DevBufPnt + SerNoOffset;
    // Cut to 8 bytes so the ninth always stays zero; "ABC123456789" becomes "ABC12345".
    const std::string bytes = Utf8ToWindows1252(SerialNo).substr(0, SerNoSize - 1);
    auto& buffer = image_->ConfigBuffer;
    // All 9 bytes are cleared first so that a shorter number leaves none of the old characters
    // behind.
    std::fill_n(buffer.begin() + static_cast<std::ptrdiff_t>(serNo), SerNoSize, 0);
    std::copy(bytes.begin(), bytes.end(), buffer.begin() + static_cast<std::ptrdiff_t>(serNo));
    FormShow();
    return read;
}

bool Config30Editor::CfgSave(const std::string& FileName)
{
    try {
        // The change result is ignored: Save writes even an unchanged configuration.
        UpdateConfigBuf();
    } catch (const FieldError& e) {
        error_ = e.what();
        return false;
    }
    return WriteConfigFile(FileName);
}

EditorClose Config30Editor::bn_CfgOKClick()
{
    bool changed = false;
    try {
        changed = UpdateConfigBuf();
    } catch (const FieldError& e) {
        error_ = e.what();
        showError();
        return EditorClose::StayOpen;
    }
    // Nothing changed, so the window closes without writing.
    if (!changed)
        return EditorClose::Cancel;
    if (!WriteConfigFile(context_.ConfigFileName)) {
        showError();
        return EditorClose::StayOpen;
    }
    return EditorClose::Ok;
}

void Config30Editor::bn_CfgLoadClick()
{
    const auto file = context_.files.CfgOpenDialog(
        { CfgDialogTitle, CfgOpenFilter, CfgDefaultExt, "*.cfg", context_.DefaultDialogConfigPath });
    if (!file)
        return;
    // Read before loading so that the number shown now is carried into the loaded file.
    const std::string serialNumber = form_.text("ed_DevSerNo");
    // Remembered even when the load then fails.
    context_.DefaultDialogConfigPath = ExtractFilePath(*file);
    if (CfgLoad(*file, serialNumber) == ReadResult::Failed) {
        showError();
        return;
    }
    // Moves ModifyCRC off the CRC taken when the file was read, so a later OK normally sees a
    // change and writes the loaded configuration.
    ++ModifyCRC;
}

void Config30Editor::bn_CfgSaveClick()
{
    const auto file = context_.files.CfgSaveDialog(
        { CfgDialogTitle, CfgSaveFilter, CfgDefaultExt, "noname.cfg", context_.DefaultDialogConfigPath });
    if (!file)
        return;
    std::error_code ec;
    // The error_code form turns a filesystem error into "does not exist" instead of an exception.
    if (std::filesystem::exists(*file, ec)
        && context_.messages.MessageDlg(OverwriteQuestion, TMsgDlgType::mtConfirmation, mbYes | mbNo)
            != TModalResult::mrYes)
        return;
    if (!CfgSave(*file))
        showError();
    // Remembered even when the save failed.
    context_.DefaultDialogConfigPath = ExtractFilePath(*file);
}

void Config30Editor::SerialNumberLeft(int today)
{
    // The flag is cleared before asking, so leaving the edit again without typing does not repeat
    // the question.
    if (!serialNumberChanged_)
        return;
    serialNumberChanged_ = false;
    if (context_.messages.MessageDlg(RebuildDateQuestion, TMsgDlgType::mtConfirmation, mbOK | mbCancel)
        != TModalResult::mrOk)
        return;
    // The value is what creationDate stores; the text is only what is shown.
    form_.setValue("CreationDate", today);
    form_.setText("CreationDate", DayNumberText(today));
}

void Config30Editor::DevNameAltShiftPressed()
{
    // ApplyConfig30States enables the edit only for this text, so setting it and enabling go
    // together.
    form_.setText("ed_DevSerNo", UnprogrammedSerialNumber);
    form_.setEnabled("ed_DevSerNo", true);
}

void Config30Editor::showError()
{
    context_.messages.MessageDlg(error_, TMsgDlgType::mtError, mbOK);
}

} // namespace talvix
