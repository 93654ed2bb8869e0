/*
 * Runs a boot-loader exchange with a target over a TdmPort and keeps view_ up to date, calling the
 * observer after each change. The constructor reads the security key from the .sky file beside the
 * program and then the program lines; FormShow sets the caption by port layer and either shows a
 * refusal or starts searching. Received characters go through handleChar, which tracks
 * parenthesised frames, to handleFrameChar, which acts on fMode and the pending command fCmd.
 * Timer1Timer counts down AnswerTimeout and StartAutoReset, where -1 means off. Program blocks are
 * sent by DownloadString, paced by the output-buffer trigger, and finalAnswer ends the download.
 */
#include "maintenance/M16CBootLoader.h"

#include <algorithm>
#include <exception>
#include <fstream>

#include "maintenance/SRecordFile.h"
#include "port/StandardPortBackends.h"

namespace talvix {
namespace {

// Ticks of 100 ms.
constexpr int ResetDelay = 5;
// Starting values for AnswerTimeout, counted down once per Timer1Timer tick.
constexpr int SelectionAnswer = 20;
constexpr int KeyAnswer = 200;
constexpr int EraseAnswer = 80;
constexpr int DataAnswer = 70;
// The erase progress bar starts full at 40 and loses one step per tick while erasing.
constexpr int EraseProgress = 40;

// The room a block must find in the port's output buffer.
constexpr std::size_t OutputBufferSize = StandardPortBackends::StationOutSize;

// The part after the last slash or backslash.
std::string nameOnly(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

const char* M16CBootLoader::modeText(TMode mode)
{
    static constexpr const char* texts[] = { "searching", "version", "ready", "loading", "debuging", "start", "close" };
    return texts[static_cast<int>(mode)];
}

const char* M16CBootLoader::securityText(TSecurityMode mode)
{
    static constexpr const char* texts[] = { "locked", "unlocked", "open" };
    return texts[static_cast<int>(mode)];
}

// The key is read before the program; when the key file is missing, loadProgram returns without
// reading the program.
M16CBootLoader::M16CBootLoader(EventLoop& loop, TdmPort& ComPort, const std::string& Filename)
    : DownloadFile(Filename)
    , loop_(loop)
    , port_(ComPort)
    , timer1_(loop.createTimer([this] { Timer1Timer(); }))
    , timerClose_(loop.createTimer([this] { FormClose(); }))
{
    timer1_->setInterval(TimerInterval);
    timerClose_->setInterval(CloseDelay);
    // Single shot: FormClose runs once, CloseDelay after a final message.
    timerClose_->setSingleShot(true);
    // These handlers are cleared again in FormClose.
    port_.SetOnTriggerAvail([this](std::uint16_t Count) { ComPort1TriggerAvail(Count); });
    port_.SetOnTriggerOutBuffUsed([this] { ComPort1TriggerOutbuffUsed(); });
    view_.StatusPanel[2] = nameOnly(DownloadFile);
    view_.StatusPanel[1] = securityText(fSecurityMode);
    LoadSecurityKey(SecurityKeyFileName(DownloadFile));
    loadProgram();
}

// "fw/app.mot" gives "fw/app.sky". In "fw.d/app" the dot lies before the slash, so there is no
// extension and the result is "fw.d/app.sky".
std::string SecurityKeyFileName(const std::string& programFile)
{
    const std::size_t slash = programFile.find_last_of("/\\");
    const std::size_t dot = programFile.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? programFile.substr(0, dot) : programFile) + ".sky";
}

M16CBootLoader::~M16CBootLoader()
{
    // FormClose returns at once when it has already run.
    FormClose();
}

void M16CBootLoader::LoadSecurityKey(const std::string& SFile)
{
    std::ifstream in(SFile, std::ios::binary);
    // A missing key file becomes a refusal, which FormShow reports; autostart is switched off.
    if (!in) {
        refusal_ = "Can't found Security-Key: \"" + SFile + "\" !";
        fAutostart = TAutoStart::none;
        return;
    }
    char key[4] = {};
    in.read(key, 4);
    const auto got = static_cast<std::size_t>(in.gcount());
    // Up to 4 bytes become the shown key. A shorter key is not refused: edSecurityKeyChange then
    // sends DefaultKey.
    view_.edSecurityKey.assign(key, got);
    if (got < 4) {
        view_.StatusPanel[2] = "Security-Key corrupted!";
        return;
    }
    char marker[6] = {};
    in.read(marker, 6);
    // The next up to 6 bytes are searched for "ZiDO"; when found, flash selection uses
    // AllFlashBlocks instead of the program's flash area.
    ZiDODebug = std::string(marker, static_cast<std::size_t>(in.gcount())).find("ZiDO") != std::string::npos;
}

void M16CBootLoader::loadProgram()
{
    if (refusal_)
        return;
    auto lines = ReadTextLines(DownloadFile);
    if (!lines) {
        refusal_ = "Can't read program file: \"" + DownloadFile + "\" !";
    } else if (auto fault = CheckProgramFile(*lines)) {
        refusal_ = "Program file damaged" + (fault->line > 0 ? " (line " + std::to_string(fault->line) + ")" : "")
            + ": " + fault->reason + "!";
    } else {
        programLines_ = std::move(*lines);
        return;
    }
    // Reached only on a failure.
    fAutostart = TAutoStart::none;
}

void M16CBootLoader::FormShow()
{
    // Only the first show starts the exchange.
    if (!FirstShow)
        return;
    FirstShow = false;
    const std::string title = std::string("M16C - Startup ") + Version;
    // COM and USB set AutoReset, so a reset line is sent; COM and LAN add the status trigger
    // stored in TrigOBU.
    switch (port_.DeviceLayer()) {
    case TDeviceLayer::dlWin32:
        view_.Caption = title + " / COM" + std::to_string(port_.ComNumber());
        AutoReset = true;
        TrigOBU = port_.AddStatusTrigger(4);
        break;
    case TDeviceLayer::dlWinsock:
        view_.Caption = title + " / LAN: " + port_.WsAddress() + ":" + port_.WsPort();
        TrigOBU = port_.AddStatusTrigger(4);
        break;
    case TDeviceLayer::dlUSB:
        view_.Caption = title + " / USB-Port";
        AutoReset = true;
        break;
    }
    // A refusal is shown as the final message and closes the window through timerClose_.
    if (refusal_) {
        outcome_ = Outcome::Refused;
        problem_ = *refusal_;
        view_.StatusPanel[2] = *refusal_;
        ShowFinishMsg(*refusal_);
        return;
    }
    StartM16C();
}

void M16CBootLoader::StartM16C()
{
    SetMode(TMode::mdSearching);
    // Characters before the next '(' are ignored.
    ReceiveFrame = false;
    SetSecurityMode(TSecurityMode::lock);
    // The reset line goes out after 5 ticks, from Timer1Timer.
    if (AutoReset)
        StartAutoReset = ResetDelay;
    timer1_->start();
}

void M16CBootLoader::FormClose()
{
    if (closed_)
        return;
    closed_ = true;
    timer1_->stop();
    timerClose_->stop();
    port_.SetOnTriggerAvail({});
    port_.SetOnTriggerOutBuffUsed({});
    // Disarms the output-buffer trigger so the port stops reporting to this object.
    if (TrigOBU != 0)
        port_.SetStatusTrigger(TrigOBU, 0, false);
    // Closing before an outcome was reached counts as a failure.
    if (outcome_ == Outcome::Running)
        outcome_ = Outcome::Failed;
    changed();
}

void M16CBootLoader::SetMode(TMode NewMode)
{
    fMode = NewMode;
    view_.StatusPanel[0] = modeText(NewMode);
    // The reset button is visible only while searching.
    view_.PushResetVisible = NewMode == TMode::mdSearching;
    changed();
}

void M16CBootLoader::SetSecurityMode(TSecurityMode SMode)
{
    fSecurityMode = SMode;
    view_.StatusPanel[1] = securityText(SMode);
    changed();
}

void M16CBootLoader::SetCmd(char C)
{
    fCmd = C;
    // 'V' clears both version texts, 'A' only the second one.
    if (C == 'V')
        SetMVersion("");
    if (C == 'V' || C == 'A')
        SetAVersion("");
}

void M16CBootLoader::SetMVersion(const std::string& V)
{
    fMVersion = V;
    view_.edMVersion = V;
    changed();
}

void M16CBootLoader::SetAVersion(const std::string& V)
{
    fAVersion = V;
    view_.edAVersion = V;
    changed();
}

void M16CBootLoader::miVersionClick()
{
    send("(84)");
    SetMVersion("");
    // The following frame's characters collect into the first version text, in handleFrameChar.
    SetCmd('V');
}

void M16CBootLoader::edSecurityKeyChange()
{
    const std::string& key = view_.edSecurityKey;
    // A key of exactly 4 characters is sent; otherwise DefaultKey is.
    send("(81" + (key.size() == 4 ? key : std::string(DefaultKey)) + ")");
    AnswerTimeout = KeyAnswer;
    SetCmd('K');
}

void M16CBootLoader::ShowFinishMsg(const std::string& Msg)
{
    view_.PushResetText = Msg;
    view_.PushResetVisible = true;
    // The window closes by itself after CloseDelay.
    timerClose_->start();
    changed();
}

void M16CBootLoader::showProblem(const std::string& text, bool waitForUser)
{
    problem_ = text;
    waitingForUser_ = waitForUser;
    view_.StatusPanel[2] = text;
    // Shown where the final message goes: the window stays until its user has read it.
    view_.PushResetText = text;
    view_.PushResetVisible = true;
    changed();
}

void M16CBootLoader::Timer1Timer()
{
    try {
        // The timeout fires only on the step to 0; the next tick takes it to -1, so 20 means one
        // problem after the 20th tick.
        if (AnswerTimeout >= 0 && --AnswerTimeout == 0) {
            showProblem("Target not answer!", true);
            Erasing = false;
        }
        if (Erasing) {
            view_.ProgressPosition = std::max(view_.ProgressPosition - 1, 0);
            changed();
        }
        // When it reaches 0, a trigger at level 1 reports the reset line leaving the buffer, and
        // ComPort1TriggerOutbuffUsed then sees StartAutoReset == 0.
        if (StartAutoReset >= 0 && --StartAutoReset == 0) {
            armTrigger(1);
            send("%%%RESET%%%\r\n");
        }
    } catch (const std::exception& e) {
        showProblem(e.what(), true);
    }
}

void M16CBootLoader::ComPort1TriggerOutbuffUsed()
{
    try {
        // The same trigger serves three purposes: finishing the reset, waiting for the last block
        // to drain, and refilling during a download.
        if (StartAutoReset == 0) {
            // The reset line has left at the terminal's rate; the monitor talks at its own.
            port_.SetBaud(MonitorBaud);
            StartAutoReset = -1;
        } else if (draining_) {
            draining_ = false;
            // The answer may have come before the port reported the frame gone.
            if (fCmd == 'L')
                AnswerTimeout = DataAnswer;
        } else {
            DownloadString(false);
        }
    } catch (const std::exception& e) {
        showProblem(e.what(), true);
    }
}

void M16CBootLoader::ComPort1TriggerAvail(std::uint16_t Count)
{
    // An error ends the handling of the rest of this event's characters.
    try {
        // Stops early when a character led to closing.
        for (std::uint16_t i = 0; i < Count && !closed_; ++i)
            handleChar(port_.GetChar());
    } catch (const std::exception& e) {
        showProblem(e.what(), true);
    }
}

void M16CBootLoader::handleChar(char c)
{
    // activity_ counts characters in both directions.
    ++activity_;
    if (fMode == TMode::mdClose)
        return;
    // a is the character just before ')', the last one of the frame's content; in "(0)", at ')' a
    // is '0'.
    const char a = c == ')' ? LastChar : 0;
    // The '(' itself is never passed on, because ReceiveFrame is set after this point, while ')'
    // is passed on as the frame's end.
    if (ReceiveFrame) {
        // A prompt in any other state: the terminal has restarted.
        if (fMode != TMode::mdSearching && a == '>')
            SetMode(TMode::mdSearching);
        handleFrameChar(c, a);
    }
    if (c == ')')
        ReceiveFrame = false;
    else if (c == '(')
        ReceiveFrame = true;
    LastChar = c;
}

void M16CBootLoader::handleFrameChar(char c, char a)
{
    const bool frameEnd = c == ')';
    switch (fMode) {
    case TMode::mdSearching:
        // A frame ending in '>' is the prompt: pending output is flushed and (80) is sent.
        if (a == '>') {
            SetMode(TMode::mdVersion);
            port_.FlushOutBuffer();
            send("(80)");
        }
        return;
    case TMode::mdVersion:
        // An answer ending in '0' moves on to the version request and the ready state.
        if (a == '0') {
            miVersionClick();
            SetMode(TMode::mdReady);
        }
        return;
    case TMode::mdReady:
        if (fCmd == 'V') {
            if (!frameEnd) {
                SetMVersion(fMVersion + c);
            } else {
                send("(85)");
                SetCmd('A');
            }
        } else if (fCmd == 'A') {
            if (!frameEnd) {
                // Characters from 128 up are left out of the second version text.
                if (static_cast<unsigned char>(c) < 128)
                    SetAVersion(fAVersion + c);
            } else if (fAutostart != TAutoStart::none) {
                SetCmd('E');
                // The selection word is sent as 4 hex digits, and its acknowledgement is awaited
                // as command 'E'.
                FlashCtrlword = ZiDODebug ? AllFlashBlocks : CheckDateiFlashArea(programLines_);
                send("(82" + HexDigits(FlashCtrlword, 4) + ")");
                AnswerTimeout = SelectionAnswer;
            } else {
                SetCmd(0);
            }
        } else if (fCmd == 'E' && a == '0') {
            AnswerTimeout = -1;
            SetCmd(0);
            if (fAutostart != TAutoStart::none)
                edSecurityKeyChange();
        } else if (fCmd == 'K' && frameEnd) {
            SetCmd(0);
            AnswerTimeout = -1;
            // The key answer's last digit decides: '0' or '1' means locked, '2' unlocked, '3'
            // open; any other digit only clears the command.
            if (a == '0' || a == '1') {
                SetSecurityMode(TSecurityMode::lock);
                showProblem("Bad Security-Key!", true);
            } else if (a == '2' || a == '3') {
                SetSecurityMode(a == '2' ? TSecurityMode::unlock : TSecurityMode::open);
                if (fAutostart == TAutoStart::download)
                    FileDownloadStart();
            }
        }
        return;
    case TMode::mdDownloading:
        // Download runs as F → G → T → L: a '0' to F sends (83), '2' or '3' to G starts erasing, a
        // '0' to T sends the blocks, and the frame after L gives the result.
        if (fCmd == 'F' && a == '0') {
            AnswerTimeout = -1;
            SetCmd('G');
            send("(83)");
        } else if (fCmd == 'G' && frameEnd) {
            SetCmd(0);
            AnswerTimeout = -1;
            if (a == '2' || a == '3') {
                SetSecurityMode(a == '2' ? TSecurityMode::unlock : TSecurityMode::open);
                if (fAutostart == TAutoStart::download)
                    StartDownload();
            } else {
                SetSecurityMode(TSecurityMode::lock);
            }
        } else if (fCmd == 'T' && a == '0') {
            AnswerTimeout = -1;
            SetCmd('L');
            DownloadBlock();
        } else if (fCmd == 'L' && frameEnd) {
            finalAnswer(a);
        }
        return;
    case TMode::mdDebugging:
    case TMode::mdStart:
    case TMode::mdClose:
        return;
    }
}

void M16CBootLoader::finalAnswer(char a)
{
    AnswerTimeout = -1;
    // Clearing draining_ stops a later buffer-empty trigger from resetting the timeout.
    draining_ = false;
    SetCmd(0);
    SetMode(TMode::mdReady);
    fAutostart = TAutoStart::none;
    download_.reset();
    pendingPiece_.reset();
    view_.ProgressBarVisible = false;
    if (a == '0') {
        outcome_ = Outcome::Downloaded;
        // Close mode makes handleChar ignore everything received afterwards.
        if (AutoClose) {
            SetMode(TMode::mdClose);
            view_.StatusPanel[2] = "Download ok!";
        }
        ShowFinishMsg("Download ok!");
    } else {
        outcome_ = Outcome::Failed;
        problem_ = "Downloading failed!";
        ShowFinishMsg("Downloading failed!");
    }
}

void M16CBootLoader::FileDownloadStart()
{
    // Nothing is started while the target is locked.
    if (fSecurityMode == TSecurityMode::lock)
        return;
    SetMode(TMode::mdDownloading);
    SetCmd('F');
    send("(82" + HexDigits(FlashCtrlword, 4) + ")");
    AnswerTimeout = SelectionAnswer;
}

void M16CBootLoader::StartDownload()
{
    send("(0B)");
    SetCmd('T');
    AnswerTimeout = EraseAnswer;
    view_.ProgressMax = EraseProgress;
    view_.ProgressPosition = EraseProgress;
    view_.ProgressBarVisible = true;
    Erasing = true;
    view_.StatusPanel[0] = "erasing";
    changed();
}

void M16CBootLoader::DownloadBlock()
{
    // Every download starts over from the first program line.
    download_ = std::make_unique<MonitorDownload>(programLines_);
    pendingPiece_.reset();
    Erasing = false;
    view_.StatusPanel[0] = modeText(fMode);
    view_.ProgressMax = static_cast<int>(download_->lineCount());
    view_.ProgressPosition = 0;
    view_.ProgressBarVisible = true;
    changed();
    DownloadString(true);
}

// One block per call. The next block is built as soon as one is queued and goes out when the port
// reports room for it: while one block is on the line the next one waits in the output buffer,
// so the line never idles between blocks, and never more than two blocks are queued.
void M16CBootLoader::DownloadString(bool)
{
    if (!download_)
        return;
    // A piece that did not fit on an earlier call is tried again before a new one is taken.
    if (!pendingPiece_ && !takeNextPiece())
        return;
    const std::size_t size = pendingPiece_->size();
    if (port_.OutBuffUsed() + size > OutputBufferSize) {
        // The port reports once the buffer has drained to OutputBufferSize - size, which leaves
        // exactly enough room for this piece.
        armTrigger(static_cast<std::uint16_t>(OutputBufferSize - size));
        return;
    }
    send(*pendingPiece_);
    pendingPiece_.reset();
    // After the last piece, a trigger at level 0 reports the empty buffer; in that call draining_
    // only restarts the answer timeout for 'L'.
    if (pendingLast_) {
        download_.reset();
        view_.ProgressBarVisible = false;
        view_.StatusPanel[0] = "wait";
        changed();
        draining_ = true;
        armTrigger(0);
        return;
    }
    // The next piece is built now so that it is ready when the trigger fires.
    if (!takeNextPiece())
        return;
    // Refill while two port ticks of line time are still queued: the trigger is looked at once
    // per tick, so the line is never found empty.
    const auto twoTicks = static_cast<std::size_t>(std::max(port_.Baud(), 1200) / 10 * 110 / 1000);
    const std::size_t room = OutputBufferSize - pendingPiece_->size();
    // The level is at least 10 and never above the room the pending piece needs.
    armTrigger(static_cast<std::uint16_t>(std::max<std::size_t>(10, std::min(twoTicks, room))));
}

bool M16CBootLoader::takeNextPiece()
{
    auto piece = download_->next();
    view_.ProgressPosition = static_cast<int>(download_->linesUsed());
    changed();
    if (!piece) {
        // Invalid hexadecimal text (the file changed under the check): nothing more is sent.
        if (download_->failed())
            showProblem("Downloading failed!", true);
        download_.reset();
        return false;
    }
    pendingPiece_ = std::move(piece->bytes);
    pendingLast_ = piece->last;
    return true;
}

void M16CBootLoader::armTrigger(std::uint16_t level)
{
    // Arms the trigger at this level; when it fires, the port calls ComPort1TriggerOutbuffUsed.
    port_.SetStatusTrigger(TrigOBU, level, true);
}

void M16CBootLoader::send(const std::string& s)
{
    activity_ += s.size();
    port_.PutString(s);
}

void M16CBootLoader::changed()
{
    // With no observer set, changes are only kept in view_.
    if (observer_)
        observer_();
}

} // namespace talvix
