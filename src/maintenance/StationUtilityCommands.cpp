// The station's direct commands to its terminal: the tools page (serial number, clock, memory
// clear, lock reset), the error log read and the directory view.
//
// Each command is one text line to the port; the error log and the directory come back as files
// by XModem-CRC through the station's reception, whose end (ProtocolFinish) calls back here. A
// serial number is sent only when it is 0 to 6 digits and the terminal holds no data that were
// not transferred; names from the terminal's directory stay inside the data folder.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/ShellPaths.h"
#include "station/TMDIChild.h"

namespace talvix {
namespace {

constexpr int SerialNumberTimeout = 20;
constexpr std::size_t SerialNumberDigits = 6;
constexpr const char* DirectoryFile = "DIR.SYS";
constexpr int DirectoryGeneration = 30;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool serialNumberText(const std::string& text)
{
    return text.size() <= SerialNumberDigits && std::all_of(text.begin(), text.end(), isDigit);
}

} // namespace

void TMDIChild::CmdPageItemsClick()
{
    if (!host_.CheckPassword())
        return;
    Timer1->setEnabled(true);
    SetMode(CmdPageMode);
    setText(TViewItem::SNrEdit, Presentation.text(TViewItem::B_SNr));
    Presentation.setBook(TBookPage::CmdPage);
}

bool TMDIChild::SNrEditKeyPress(char Key)
{
    if (Key == '\r') {
        SetSNrBtnClick();
        return false;
    }
    if (isDigit(Key) || Key == '\b')
        return true;
    dialogs_.ShowMessage(text("msg_OnlyNumbers"));
    return false;
}

void TMDIChild::SetSNrBtnClick()
{
    if (numberOr(Rec, 1) != 0 && !Fg_DatenSperre) {
        dialogs_.ShowMessage(text("msg_ErrData"));
        return;
    }
    // The edit takes only digits as they are typed, but a pasted text would reach the terminal.
    const std::string number = Presentation.text(TViewItem::SNrEdit);
    if (!serialNumberText(number)) {
        dialogs_.ShowMessage(text("msg_OnlyNumbers"));
        return;
    }
    if (Fg_DatenSperre)
        ComPort->PutString("CLRMEM\r");
    ComPort->PutString("S/N:" + number + "\r");
    SetTimeout(SerialNumberTimeout);
    SetMode(WaitOfResponse);
    RcvOK = 0;
    SetStatusPanel(text("sts_waitSNr"), clRed);
    LogMsg(2, "cmd: set SN");
}

void TMDIChild::SetUhrBtnClick()
{
    ComPort->PutString(setTimeCommand(loop_.localNow()));
    LogMsg(2, "cmd: set date/time");
}

void TMDIChild::MemClrBtnClick()
{
    ComPort->PutString("T1\r");
    ComPort->PutString("CLRMEM\r");
    LogMsg(2, "cmd: delete data");
    Fg_T1Set = false;
    StatusPageBtn1Click();
}

void TMDIChild::ClrSperreBtnClick()
{
    ComPort->PutString("T0\r");
    Fg_T1Set = false;
    LogMsg(2, "cmd: transfer lock reset ");
    StatusPageBtn1Click();
}

void TMDIChild::ReadErrorDump()
{
    SetMode(ErrorDump);
    std::error_code ec;
    const std::filesystem::path dump = std::filesystem::absolute(host_.ErrorDumpName(), ec);
    StartReceiving("XDMPERR\r", ec ? host_.ErrorDumpName() : dump.string());
}

void TMDIChild::DirectoryItemClick()
{
    if (LowerVersion < DirectoryGeneration)
        return;
    SetMode(ReadDir);
    std::error_code ec;
    std::filesystem::remove(Naming.InDataFolder(DirectoryFile), ec);
    DatenEmpfangen(DirectoryFile);
}

void TMDIChild::miCopyClick(const std::string& Selected)
{
    if (Selected.empty())
        return;
    SetMode(ReadDir);
    DatenEmpfangen(Selected);
}

void TMDIChild::ViewDirectory(int ErrorCode)
{
    const std::string listing = Naming.InDataFolder(DirectoryFile);
    std::ifstream in(listing, std::ios::binary);
    if (ErrorCode != 0 || !in) {
        dialogs_.ShowMessage("Directory not found!");
        SetMode(WaitOfResponse);
    } else {
        DirectoryTree tree { SNr, {} };
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty())
                break;
            tree.files.push_back(line);
        }
        Presentation.setDirTree(std::move(tree));
        Presentation.setBook(TBookPage::DirPage);
        SetMode(Status);
    }
    SetStatusPanel(Settings.Data_Path, clGray);
}

} // namespace talvix
