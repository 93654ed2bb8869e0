// The station's software update: the search of the update folder for a newer program, the
// confirmations, and the start of each of the three transfers by the terminal's generation: the
// M16C boot loader (below 40), the app package upload "XP" (40 and up), and the upload through
// the terminal's boot program "BP", "X" (chosen by the user, below 30).
//
// The boot loader borrows the port's events and leaves the port at the monitor's baud rate; the
// station takes both back after the window has closed, however it ended, and resumes in
// WaitOfResponse with its timer running. An update that the terminal is to confirm sends "UA" and
// waits for the terminal's odd generation number; once the update starts the wait is over.
#include <filesystem>

#include "maintenance/M16CBootLoader.h"
#include "maintenance/ProgramVersions.h"
#include "maintenance/UpdateFileSearch.h"
#include "platform/ShellPaths.h"
#include "station/FileFunctions.h"
#include "station/TMDIChild.h"

namespace talvix {
namespace {

constexpr int BootProgramGeneration = 30;

std::string nameOf(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

// Copies the program and its key file into folder unless both are there already; the copy of
// the program there, or empty when a copy failed.
std::string viaFolder(const std::string& folder, const std::string& program)
{
    if (folder.empty())
        return {};
    const std::string copy = folder + nameOf(program);
    std::error_code ec;
    if (std::filesystem::exists(copy, ec) && std::filesystem::exists(SecurityKeyFileName(copy), ec))
        return copy;
    try {
        CopyFileStream(program, copy);
        CopyFileStream(SecurityKeyFileName(program), SecurityKeyFileName(copy));
    } catch (const std::exception&) {
        return {};
    }
    return copy;
}

} // namespace

bool TMDIChild::CheckProgUpdate(bool Automatic)
{
    CreatePathAndFileName();
    if (!CheckDrive(Settings.Data_Path)) {
        setText(TViewItem::B_Message, text("msg_ErrPath"));
        EnableDisableFunc(1);
        return false;
    }
    if (!Automatic || !Settings.AutoProgBox) {
        SelectManual();
        return false;
    }
    const std::string Path = GetCorrectPath(Settings.UpdatePath.empty() ? Settings.Data_Path : Settings.UpdatePath);
    const std::string panelAP = Presentation.text(TViewItem::B_AP);
    if (LowerVersion >= AndroidGeneration) {
        UpdateFileName = CheckNewUpdate(Path, panelAP, LowerVersion);
    } else {
        UpdateFileName = CheckNewComboUpdate(Path, Presentation.text(TViewItem::B_OS), panelAP, LowerVersion);
        if (UpdateFileName.empty())
            UpdateFileName = CheckNewUpdate(Path, panelAP, LowerVersion);
    }
    if (UpdateFileName.empty())
        return false;
    if (Settings.ConfirmUpdateBox) {
        if (Fg_UpdateEnabled) {
            ProgUpdate();
        } else {
            ComPort->PutString("UA\r");
            Fg_WaitOfUpdateEnable = true;
        }
        return false;
    }
    if (!host_.maintenanceDialogs().OKBottomDlg("dlg_NewProgUpdate", nameOf(UpdateFileName)))
        return false;
    ProgUpdate();
    return true;
}

void TMDIChild::SelectManual()
{
    const auto chosen = host_.maintenanceDialogs().ChildOpenDialog(
        { text("dlg_FileOpen"), ChildOpenFilter, Settings.UpdateFilterIndex, host_.DefaultDialogUpdatePath() });
    if (!chosen)
        return;
    UpdateFileName = chosen->FileName;
    host_.SetDefaultDialogUpdatePath(ExtractFilePath(UpdateFileName));
    if (Settings.UpdateFilterIndex != chosen->FilterIndex) {
        Settings.UpdateFilterIndex = chosen->FilterIndex;
        modify = true;
    }
    if (!UpdateFileName.empty())
        ProgUpdate();
}

void TMDIChild::ProgUpdate()
{
    Fg_WaitOfUpdateEnable = false;
    if (LowerVersion >= AndroidGeneration) {
        StartUploadAPK(UpdateFileName);
        return;
    }
    Timer1->setEnabled(false);
    SetMode(SWUpDate);
    setText(TViewItem::B_Message, text("msg_UpDateActiv"));
    const std::string downloadFile
        = Settings.Fg_UpdateViaTempFolder ? viaFolder(GetTempPathNew(""), UpdateFileName) : UpdateFileName;
    if (downloadFile.empty()) {
        dialogs_.ShowMessage("Download Error: " + UpdateFileName);
        LogMsg(1, "Download Error: " + UpdateFileName);
    } else {
        const int baud = ComPort->Baud();
        {
            M16CBootLoader window(loop_, *ComPort, downloadFile);
            host_.maintenanceDialogs().ShowBootLoader(window);
            window.FormClose();
            if (window.outcome() == M16CBootLoader::Outcome::Downloaded)
                LogMsg(4, "software update");
            else
                LogMsg(1, "software update failed: " + nameOf(downloadFile) + ": " + window.problem());
        }
        const TDeviceLayer layer = ComPort->DeviceLayer();
        if (layer == TDeviceLayer::dlWin32 || layer == TDeviceLayer::dlUSB)
            ComPort->SetBaud(baud);
        ComPort->SetOnTriggerAvail([this](std::uint16_t Count) { ComPortTriggerAvail(Count); });
        ComPort->SetOnTriggerOutBuffUsed({});
    }
    SetMode(WaitOfResponse);
    Timer1->setEnabled(true);
}

void TMDIChild::StartUploadAPK(const std::string& FileName)
{
    SetMode(LoadTbl);
    Fg_AndroidUpdate = true;
    StartSending(FileName, "XP\r", text("msg_UpDateActiv"));
}

void TMDIChild::UpdateItemClick()
{
    if (!host_.CheckPassword())
        return;
    if (LowerVersion >= BootProgramGeneration) {
        CheckProgUpdate(false);
        return;
    }
    if (numberOr(Rec, 1) != 0
        && dialogs_.MessageDlg(text("msg_DataPresent"), TMsgDlgType::mtInformation, mbOK | mbCancel)
            != TModalResult::mrOk)
        return;
    if (Mode != BootProg) {
        ComPort->PutString("T1\r");
        ComPort->PutString("BP\r");
        SetStatusPanel(text("sts_waitSNr"), clRed);
    }
    Fg_StartUpDate = true;
}

void TMDIChild::StartUpDate()
{
    Fg_StartUpDate = false;
    if (numberOr(Rec, 1) != 0 && LowerVersion < BootProgramGeneration
        && dialogs_.MessageDlg(text("msg_DataPresent"), TMsgDlgType::mtInformation, mbOK | mbCancel)
            != TModalResult::mrOk) {
        SetMode(Status);
        return;
    }
    const auto chosen = host_.maintenanceDialogs().ChildOpenDialog(
        { text("dlg_FileOpen"), ChildOpenFilter, Settings.TarnUpdateFilterIndex, OrbUpdatePath });
    if (!chosen) {
        SetMode(Status);
        return;
    }
    if (Settings.TarnUpdateFilterIndex != chosen->FilterIndex) {
        Settings.TarnUpdateFilterIndex = chosen->FilterIndex;
        modify = true;
    }
    OrbUpdatePath = ExtractFilePath(chosen->FileName);
    SetMode(SWUpDate);
    StartSending(chosen->FileName, "X\r", text("msg_UpDateActiv"));
}

} // namespace talvix
