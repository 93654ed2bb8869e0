// Table load and the automatic upload of a station: a file sent to the terminal after "X\r"
// (generation below 30) or "XL\r" by XModem-CRC through the station's port, whichever device
// layer carries it. The end comes through ProtocolFinish like that of every upload: WaitOfResponse
// until the terminal answers again, "msg_TransferEnd" or "msg_TransferCancel".
//
// The automatic upload is due once per connection: the state machine sets Fg_AutoUpload while
// the terminal is offline, and the first status evaluation that may send (no records, or the
// transfer inhibited) takes the flag, whether the file is there or not.
#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "maintenance/TickPause.h"
#include "platform/ShellPaths.h"
#include "station/FileFunctions.h"
#include "station/TMDIChild.h"

namespace talvix {

namespace {

constexpr int TransferTimeout = 25;
constexpr int Generation30 = 30;

bool isRegularFile(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

} // namespace

bool TMDIChild::DataPresentConfirmed()
{
    return numberOr(Rec, 1) == 0
        || dialogs_.MessageDlg(text("msg_DataPresent"), TMsgDlgType::mtInformation, mbOK | mbCancel)
        == TModalResult::mrOk;
}

void TMDIChild::TabelleLadenItemClick()
{
    const TickPause pause(*Timer1);
    if (!host_.CheckPassword())
        return;
    if (LowerVersion < Generation30 && !DataPresentConfirmed())
        return;
    const auto chosen = host_.maintenanceDialogs().ChildOpenDialog(
        { text("dlg_FileOpen"), ChildOpenFilter, Settings.TableFilterIndex, host_.DefaultDialogTablePath() });
    if (!chosen) {
        SetMode(Status);
        SetStatusPanel(Settings.Data_Path, clGray);
        return;
    }
    Settings.TableFilterIndex = chosen->FilterIndex;
    host_.SetDefaultDialogTablePath(ExtractFilePath(chosen->FileName));
    OrbUpdatePath = ExtractFilePath(chosen->FileName);
    StartUpload(chosen->FileName);
}

void TMDIChild::StartUpload(const std::string& FileName)
{
    SetMode(LoadTbl);
    StartSending(FileName, LowerVersion >= Generation30 ? "XL\r" : "X\r", text("msg_LoadTbl"));
}

void TMDIChild::StartSending(const std::string& FileName, const std::string& command, const std::string& message)
{
    ComPort->PutString(command);
    EnableGauge(static_cast<int>(std::min<std::int64_t>(SizeFile(FileName), INT32_MAX)));
    setText(TViewItem::B_Message, message);
    SetTimeout(TransferTimeout);
    RcvOK = 0;
    H_BytesTransferred = 0;
    Fg_CancelProtocol = false;
    ComPort->SetFileMask(FileName);
    ComPort->StartTransmit();
}

void TMDIChild::StartAutoUpload()
{
    if (!Fg_AutoUpload)
        return;
    Fg_AutoUpload = false;
    // The upload path defaults to the data folder: only a file can be sent.
    if (isRegularFile(Settings.UploadPath))
        StartUpload(Settings.UploadPath);
    else
        LogMsg(1, "ERROR: Upload-File not found! " + Settings.UploadPath);
}

} // namespace talvix
