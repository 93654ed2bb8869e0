#pragma once
// The M16C boot loader: the dialogue with a terminal's boot monitor behind the window
// Tfm_Startup, without the window.
//
// It makes the terminal restart into its monitor ("%%%RESET%%%" at the terminal's baud rate, then
// 38400 baud), reads the monitor's and the operating system's versions, selects the flash blocks
// the program file touches, sends the security key, has the blocks erased and downloads the
// program in checksummed blocks. Passive: characters come in through the port's data-available
// event, ticks of 100 ms from Timer1, and the next block leaves when the port's output-buffer
// trigger says there is room; it never waits. While it lives it holds the port's data-available
// and output-buffer events; FormClose gives them up (the caller restores its own and the baud).
//
// The program file and its key file are read and checked whole when the loader is made: a file
// with a damaged record, a wrong checksum, data outside the flash areas or no end record, or a
// missing key file, is refused before the terminal is even restarted, so a terminal is never
// erased for a program that could not be written completely. The download sends what was
// checked, never the file as it may have changed since.
//
// What the window shows is kept here (texts, progress bar, "Push Reset"); observers hear of every
// change, and of the request to close (3 s after the final message).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "maintenance/MonitorDownload.h"
#include "platform/EventLoop.h"
#include "port/TdmPort.h"

namespace talvix {

class M16CBootLoader {
public:
    enum class TAutoStart { none, download };
    // The window's own modes (not the station's).
    enum class TMode { mdSearching, mdVersion, mdReady, mdDownloading, mdDebugging, mdStart, mdClose };
    enum class TSecurityMode { lock, unlock, open };

    static constexpr Millis TimerInterval { 100 };
    static constexpr Millis CloseDelay { 3000 };
    static constexpr int MonitorBaud = 38400;
    // The key sent when none could be loaded.
    static constexpr const char* DefaultKey = "0000";
    static constexpr const char* Version = "2.09";

    // Create(AOwner, Filename, ComPort): takes over the port's events, loads key and program.
    M16CBootLoader(EventLoop& loop, TdmPort& ComPort, const std::string& Filename);
    ~M16CBootLoader();
    M16CBootLoader(const M16CBootLoader&) = delete;
    M16CBootLoader& operator=(const M16CBootLoader&) = delete;

    // The window's first showing: caption, automatic reset and the start of the dialogue (or the
    // refusal of a file that failed its check).
    void FormShow();
    // The window closes (by the user, or TimerClose): timers off, port events given up. Once.
    void FormClose();

    // Commands of the window.
    void miVersionClick();
    void edSecurityKeyChange();

    // Port events.
    void ComPort1TriggerAvail(std::uint16_t Count);
    void ComPort1TriggerOutbuffUsed();
    void Timer1Timer();

    // What the window shows.
    struct View {
        std::string Caption = "M16C - Startup";
        std::string StatusPanel[3];
        std::string edMVersion, edAVersion, edSecurityKey;
        std::string PushResetText = "Push Reset";
        bool PushResetVisible = false;
        bool ProgressBarVisible = false;
        int ProgressMax = 0;
        int ProgressPosition = 0;
    };
    const View& view() const { return view_; }
    // Called after every change of the view, and with closeRequested() once the window is to go.
    void setObserver(std::function<void()> observer) { observer_ = std::move(observer); }
    bool closeRequested() const { return closeRequested_; }
    bool closed() const { return closed_; }

    // How it ended, for the station's log.
    enum class Outcome { Running, Refused, Downloaded, Failed };
    Outcome outcome() const { return outcome_; }
    // The reason of a refusal or the last failure message.
    const std::string& problem() const { return problem_; }
    // A failure the window shows until the user closes it (no automatic close follows).
    bool waitingForUser() const { return waitingForUser_; }
    // Counts every byte the dialogue moved and every step, so a watcher can tell a stall.
    std::uint64_t activity() const { return activity_; }

    // State as the window keeps it.
    TMode fMode = TMode::mdSearching;
    TSecurityMode fSecurityMode = TSecurityMode::lock;
    TAutoStart fAutostart = TAutoStart::download;
    char fCmd = 0;
    std::string fMVersion, fAVersion;
    std::uint16_t FlashCtrlword = 0;
    bool ZiDODebug = false;
    int AnswerTimeout = -1;
    bool ReceiveFrame = false;
    char LastChar = 0;
    bool AutoClose = true;
    bool AutoReset = false;
    int StartAutoReset = -1;
    bool Erasing = false;
    bool FirstShow = true;
    std::uint16_t TrigOBU = 0;
    std::string DownloadFile;

    void SetMode(TMode NewMode);
    void SetSecurityMode(TSecurityMode SMode);
    void SetCmd(char C);
    void SetMVersion(const std::string& V);
    void SetAVersion(const std::string& V);
    void ShowFinishMsg(const std::string& Msg);

    static const char* modeText(TMode mode);
    static const char* securityText(TSecurityMode mode);

private:
    void LoadSecurityKey(const std::string& SFile);
    void loadProgram();
    void StartM16C();
    void handleChar(char c);
    void handleFrameChar(char c, char a);
    void FileDownloadStart();
    void StartDownload();
    void DownloadBlock();
    void DownloadString(bool Header);
    // The download's next piece into pendingPiece_, the progress bar moved on; false at the end
    // of the file or when the file turned out damaged (then the download is over).
    bool takeNextPiece();
    void armTrigger(std::uint16_t level);
    void finalAnswer(char a);
    void showProblem(const std::string& text, bool waitForUser);
    void send(const std::string& s);
    void changed();

    EventLoop& loop_;
    TdmPort& port_;
    std::unique_ptr<Timer> timer1_;
    std::unique_ptr<Timer> timerClose_;
    View view_;
    std::function<void()> observer_;

    std::vector<std::string> programLines_;
    std::optional<std::string> refusal_;
    std::unique_ptr<MonitorDownload> download_; // StrList, StrListPnt, FlashAdr, FlashBytes, TxData
    std::optional<std::string> pendingPiece_;
    bool pendingLast_ = false;
    bool draining_ = false; // the frame is closed; the trigger reports when it has left

    bool closeRequested_ = false;
    bool closed_ = false;
    Outcome outcome_ = Outcome::Running;
    std::string problem_;
    bool waitingForUser_ = false;
    std::uint64_t activity_ = 0;
};

// The key file that goes with a program file: its name with the extension ".sky".
std::string SecurityKeyFileName(const std::string& programFile);

} // namespace talvix
