// Reading, editing and writing a terminal's configuration, and loading a stored configuration
// into it, as operations of a station.
//
// Edit: StartConfigRead -> (next tick) ReadConfig: "XDC\r" and an XModem-CRC receive into the
// work file ConfigFileName -> (ProtocolFinish) ShowConfigForm: the editor of the terminal's
// generation, and on a confirmed change StartConfigWrite -> (next tick) WriteConfig: "XLC\r" and
// an XModem-CRC send of Config_File. Load: a chosen file in the generation-30 format is prepared
// beside itself (its extension replaced by "tmp", the terminal's serial number put in) and
// written the same way.
//
// Nothing is sent to the terminal before the user has confirmed a change or chosen a file that
// is a whole configuration: a file that cannot be read is refused with a message, and the
// configuration load clears the terminal's data memory only once its file is prepared.
#include "maintenance/Config30Editor.h"
#include "maintenance/TickPause.h"
#include "platform/ShellPaths.h"
#include "station/FileFunctions.h"
#include "station/TMDIChild.h"

namespace talvix {

namespace {

constexpr int TransferTimeout = 25;
constexpr int Generation30 = 30;
// Below this generation reading the configuration asks about records still in the terminal.
constexpr int Generation32 = 32;
// From this OS version on, terminals below generation 30 can be configured.
constexpr int FirstConfigurableOS = 5;

// The file name with its extension replaced by "tmp" without a dot: store.cfg -> storetmp.
std::string preparedFileName(const std::string& fileName)
{
    const std::size_t folderEnd = fileName.find_last_of("/\\");
    const std::size_t dot = fileName.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && (folderEnd == std::string::npos || dot > folderEnd);
    return (hasExtension ? fileName.substr(0, dot) : fileName) + "tmp";
}

// Sets a file transfer of the port up afresh: the type none and then XModem-CRC re-initialises
// the engine of the serial and network port.
void resetProtocol(TdmPort& port)
{
    port.SetProtocolType(TProtocolType::ptNoProtocol);
    port.SetProtocolType(TProtocolType::ptXmodemCRC);
}

// The configuration load uses the generation-30 editor without its window, so its Load and
// Save buttons are never pressed.
class NoFileDialogs final : public ConfigFileDialogs {
public:
    std::optional<std::string> CfgOpenDialog(const ConfigFileRequest&) override { return std::nullopt; }
    std::optional<std::string> CfgSaveDialog(const ConfigFileRequest&) override { return std::nullopt; }
};

} // namespace

int TMDIChild::GetOSVersion() const
{
    if (OS.empty())
        return 0;
    const std::size_t point = OS.find('.');
    const char digit = point == std::string::npos ? OS.front() : point == 0 ? '\0' : OS[point - 1];
    return digit >= '0' && digit <= '9' ? digit - '0' : 0;
}

void TMDIChild::ConfigEditItemClick()
{
    const TickPause pause(*Timer1);
    if (!host_.CheckPassword())
        return;
    if (GetOSVersion() < FirstConfigurableOS && LowerVersion < Generation30) {
        dialogs_.MessageDlg(text("msg_CancelUnderV5"), TMsgDlgType::mtError, mbCancel);
        return;
    }
    if (LowerVersion < Generation32 && !DataPresentConfirmed())
        return;
    SetMode(StartConfigRead);
}

void TMDIChild::ReadConfig()
{
    SetMode(ConfigRead);
    Config_File = host_.ConfigFileName();
    StartReceiving("XDC\r", ExtractLongPathName(Config_File));
}

void TMDIChild::StartReceiving(const std::string& command, const std::string& FileName)
{
    SetStatusPanel(text("sts_ReceiveActiv"), clRed);
    EnableGauge(1);
    ComPort->PutString(command);
    SetTimeout(TransferTimeout);
    H_BytesTransferred = 0;
    Fg_CancelProtocol = false;
    RcvOK = 0;
    resetProtocol(*ComPort);
    ComPort->SetFileName(FileName);
    ComPort->StartReceive();
}

void TMDIChild::ShowConfigForm()
{
    const TickPause pause(*Timer1);
    ConfigEditorRequest request;
    request.editor = LowerVersion < Generation30 ? ConfigEditorKind::Tfm_Config : ConfigEditorKind::Tfm_Config30;
    request.ConfigFileName = host_.ConfigFileName();
    request.TestMode = numberOr(SNr, 1) == 0;
    request.DefaultDialogConfigPath = host_.DefaultDialogConfigPath();
    const ConfigEditorResult result = host_.configTransferDialogs().ShowConfigEditor(request);
    if (result.failure) {
        LogMsg(1, "config not shown: " + *result.failure);
        dialogs_.MessageDlg(text("msg_ResourceEmpty"), TMsgDlgType::mtInformation, mbOK);
        return;
    }
    host_.SetDefaultDialogConfigPath(result.DefaultDialogConfigPath);
    if (result.ModalResult == TModalResult::mrOk
        && dialogs_.MessageDlg(text("dlg_CfgModify"), TMsgDlgType::mtConfirmation, mbOK | mbCancel)
            == TModalResult::mrOk)
        SetMode(StartConfigWrite);
}

void TMDIChild::WriteConfig()
{
    SetMode(ConfigWrite);
    ComPort->PutString("XLC\r");
    EnableGauge(static_cast<int>(SizeFile(Config_File)));
    SetTimeout(TransferTimeout);
    RcvOK = 0;
    H_BytesTransferred = 0;
    resetProtocol(*ComPort);
    ComPort->SetFileMask(ExtractLongPathName(Config_File));
    ComPort->StartTransmit();
}

void TMDIChild::ConfigLoadItemClick()
{
    const TickPause pause(*Timer1);
    if (!DataPresentConfirmed())
        return;
    // Asked before anything reaches the terminal: without the password its memory stays.
    if (!host_.CheckPassword())
        return;
    if (!Config_File.empty())
        host_.SetDefaultDialogConfigPath(ExtractFilePath(Config_File));
    const auto chosen = host_.maintenanceDialogs().ChildOpenDialog(
        { text("dlg_LoadConfig"), ChildOpenFilter, Settings.ConfigFilterIndex, host_.DefaultDialogConfigPath() });
    if (!chosen)
        return;
    host_.SetDefaultDialogConfigPath(ExtractFilePath(chosen->FileName));
    Settings.ConfigFilterIndex = chosen->FilterIndex;

    // Tfm_Config30 without its window: created on the work file, loaded, saved beside the choice.
    NoFileDialogs noFileDialogs;
    Config30Editor editor({ dialogs_, noFileDialogs, host_.ConfigFileName(), host_.DefaultDialogConfigPath() });
    editor.Create();
    const std::string prepared = preparedFileName(chosen->FileName);
    const Config30Editor::ReadResult loaded = editor.CfgLoad(chosen->FileName, SNr);
    if (loaded != Config30Editor::ReadResult::Read || !editor.CfgSave(prepared)) {
        if (loaded != Config30Editor::ReadResult::Declined) {
            LogMsg(1, "config not loaded: " + editor.error());
            dialogs_.MessageDlg(editor.error(), TMsgDlgType::mtError, mbOK);
        }
        return;
    }
    ComPort->PutString("T1\r");
    ComPort->PutString("CLRMEM\r");
    Fg_T1Set = false;
    Config_File = prepared;
    SetMode(StartConfigWrite);
}

} // namespace talvix
