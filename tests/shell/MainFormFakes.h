/*
 * Provides a test double for each service the main window is built with. FakeStationFactory
 * creates one FakeStationState per station, keeps it in `made` and gives the main window a
 * FakeStation that reads and writes only that state and adds lines to the factory's shared
 * journal. Loading a station reads Label and DataPath from its section (STATIONn or USB), and
 * saving writes Label back and clears the modify flag. The scripted views and recorders count or
 * store each call and answer from public fields, which a test sets before it runs the command.
 */
#pragma once
// Fakes for the main window's collaborators: stations that keep a label in their settings
// section, a factory that remembers every station it made, and scripted dialogs.
//
// A station's state outlives the station object, so a test can still look at a station the
// main window has closed and destroyed.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileDialogs.h"
#include "platform/MessageDialogs.h"
#include "platform/ProcessStarter.h"
#include "shell/MainWindowView.h"
#include "shell/PasswordCheck.h"
#include "shell/StationHandle.h"
#include "shell/TalvixOptions.h"

namespace talvix::test {

// PosIndex -1 means the station holds no tile cell. moves counts MoveTo calls and modifyAsked
// counts ChildModify calls, so tests can prove that something did not happen.
struct FakeStationState {
    bool usb = false;
    int ChildNo = 0;
    int StationsNr = 0;
    int PosIndex = -1;
    std::string USBId;
    bool cascadeMark = false;
    bool tileMark = false;
    std::string EditDataPath;
    WindowBounds bounds { 0, 0, 300, 200 };
    std::string title;
    std::string label; // the one key the fake keeps in its settings section
    bool modify = false;
    int modifyAsked = 0;
    int moves = 0;
    bool closed = false;
    bool destroyed = false;
};

class FakeStation : public StationHandle {
public:
    // journal_ refers to the factory's vector, so the factory must outlive every station it made.
    FakeStation(std::shared_ptr<FakeStationState> state, std::vector<std::string>& journal)
        : s_(std::move(state))
        , journal_(journal)
    { }
    // The state is shared with the factory, so a test can still read this flag after the main
    // window has deleted the station.
    ~FakeStation() override { s_->destroyed = true; }

    int ChildNo() const override { return s_->ChildNo; }
    int StationsNr() const override { return s_->StationsNr; }
    int PosIndex() const override { return s_->PosIndex; }
    void SetPosIndex(int index) override { s_->PosIndex = index; }
    std::string USBId() const override { return s_->USBId; }
    bool IsUSBChild() const override { return s_->usb; }
    void SetWindowCascadeItem(bool checked) override { s_->cascadeMark = checked; }
    void SetWindowTileItem(bool checked) override { s_->tileMark = checked; }
    std::string EditDataPath() const override { return s_->EditDataPath; }
    WindowBounds Bounds() const override { return s_->bounds; }
    // Only the origin changes and the size is kept. Each call counts as a move.
    void MoveTo(int left, int top) override
    {
        s_->bounds.Left = left;
        s_->bounds.Top = top;
        ++s_->moves;
    }

    // Both numbers are set to MyChildNo, and the section name follows it: 2 reads "STATION2". The
    // last argument is ignored.
    void ChildLoad(ProfileFile& IFile, int MyChildNo, bool) override
    {
        s_->ChildNo = MyChildNo;
        s_->StationsNr = MyChildNo;
        load(IFile, "STATION" + std::to_string(MyChildNo));
    }
    // StationsNr keeps the number given at creation, and every USB station reads the one shared
    // USB section, so they all get the same label.
    void USBChildLoad(ProfileFile& IFile, int MyChildNo, bool) override
    {
        s_->ChildNo = MyChildNo;
        load(IFile, "USB");
    }
    // A new station usually finds no section and gets an empty label. It is then marked as
    // changed, so the main window has something to save.
    void ChildNewInit(ProfileFile& IFile, int MyChildNo) override
    {
        ChildLoad(IFile, MyChildNo, true);
        s_->modify = true;
    }
    // The section follows the current ChildNo. Station c, renumbered from 3 to 2, therefore writes
    // STATION2. The number argument is ignored.
    void ChildSave(ProfileFile& IFile, int) override
    {
        IFile.writeString(s_->usb ? "USB" : "STATION" + std::to_string(s_->ChildNo), "Label", s_->label);
        s_->modify = false;
    }
    bool ChildModify(ProfileFile&, int) override
    {
        ++s_->modifyAsked;
        return s_->modify;
    }
    // Only serial stations above the deleted number move down by one. A USB station's number never
    // changes.
    void DecChildNo(int DeleteChildNo) override
    {
        if (!s_->usb && s_->ChildNo > DeleteChildNo)
            --s_->ChildNo;
    }
    void SetStationTitle(int number) override
    {
        s_->title = s_->usb ? "STATION USB-Port" : "STATION #" + std::to_string(number);
    }
    // Records the close order with the label current at that moment. ClosingDone always answers
    // true, so closing never has to wait.
    void BeginClose() override { journal_.push_back("close " + s_->label); }
    bool ClosingDone() const override { return true; }
    void EndClose() override { s_->closed = true; }

private:
    // Runs after ChildNo has been set, so the title uses the new number. A fresh load never counts
    // as a change.
    void load(const ProfileFile& IFile, const std::string& section)
    {
        s_->label = IFile.readString(section, "Label", "");
        s_->EditDataPath = IFile.readString(section, "DataPath", "");
        s_->modify = false;
        SetStationTitle(s_->ChildNo);
    }

    std::shared_ptr<FakeStationState> s_;
    std::vector<std::string>& journal_;
};

class FakeStationFactory : public StationFactory {
public:
    // A serial station starts with number 0 until ChildLoad or ChildNewInit gives it its real
    // number.
    std::unique_ptr<StationHandle> CreateStation(TMainForm&) override { return make(false, 0, ""); }
    std::unique_ptr<StationHandle> CreateUSB(TMainForm&, int no, const std::string& ID) override
    {
        return make(true, no, ID);
    }

    // Every station ever made, in the order they were made.
    std::vector<std::shared_ptr<FakeStationState>> made;
    std::vector<std::string> journal;
    // Each station made next gets this size. Tests change it to give one station a different width
    // and height.
    WindowBounds bounds { 0, 0, 300, 200 };

private:
    // The state goes into made before the station is returned, so made's index is the creation
    // order even after stations are destroyed.
    std::unique_ptr<StationHandle> make(bool usb, int no, const std::string& id)
    {
        auto state = std::make_shared<FakeStationState>();
        state->usb = usb;
        state->StationsNr = no;
        state->USBId = id;
        state->bounds = bounds;
        made.push_back(state);
        return std::make_unique<FakeStation>(state, journal);
    }
};

class RecordingMessages : public MessageDialogs {
public:
    void ShowMessage(const std::string& text) override { shown.push_back(text); }
    // Every question is answered with OK, and its text is recorded like a plain message.
    TModalResult MessageDlg(const std::string& text, TMsgDlgType, unsigned) override
    {
        shown.push_back(text);
        return TModalResult::mrOk;
    }
    std::vector<std::string> shown;
};

// Each showing types the entries in order, pressing OK after each; when none was accepted the
// user cancels.
class ScriptedPasswordView : public PasswordDialogView {
public:
    // Each showing tries the entries until bn_PasswordOKClick accepts one. With password Geheim
    // and entries {"geheim", "Geheim"}, the first is refused and the second accepted, giving true
    // with shown at 1. An empty list means the user cancels.
    bool ShowModal(Tfm_Password& dialog) override
    {
        ++shown;
        for (const std::string& entry : entries) {
            dialog.PasswordField = entry;
            if (dialog.bn_PasswordOKClick())
                return true;
        }
        return false;
    }
    std::vector<std::string> entries;
    int shown = 0;
};

class ScriptedOptionsView : public OptionsDialogView {
public:
    // The optional user callback can change the dialog before ok decides the result.
    bool ShowModal(Tfm_TalvixOption& dialog) override
    {
        ++shown;
        if (user)
            user(dialog);
        return ok;
    }
    std::function<void(Tfm_TalvixOption&)> user;
    bool ok = true;
    int shown = 0;
};

class ScriptedFileDialogs : public FileDialogs {
public:
    // Each request is kept. An answer with no value stands for a cancelled dialog.
    std::optional<std::string> OpenFile(const OpenDialogRequest& request) override
    {
        requests.push_back(request);
        return answer;
    }
    std::optional<std::string> answer;
    std::vector<OpenDialogRequest> requests;
};

class RecordingProcesses : public ProcessStarter {
public:
    struct Start {
        std::string program;
        std::vector<std::string> arguments;
    };
    // Every start is recorded and reported as successful. No process is run.
    bool StartDetached(const std::string& program, const std::vector<std::string>& arguments) override
    {
        started.push_back({ program, arguments });
        return true;
    }
    std::vector<Start> started;
};

class RecordingView : public MainWindowView {
public:
    void SetBounds(const WindowBounds& b) override { bounds = b; }
    ClientArea Client() const override { return client; }
    // The width stays 0 until the main window has set its bounds.
    int OuterWidth() const override { return bounds ? bounds->Width : 0; }
    void Cascade() override { ++cascades; }
    void ActivateTrayIcon() override { trayIcon = true; }
    void HideApplication() override { hidden = true; }

    std::optional<WindowBounds> bounds;
    ClientArea client { 800, 600, 30, 20 };
    int cascades = 0;
    bool trayIcon = false;
    bool hidden = false;
};

// A watcher that announces the terminals already plugged in while it is created.
class FakeUsbWatchers : public UsbWatcherFactory {
public:
    // alive is true exactly while a watcher object exists. Tests use it to see that the main
    // window holds its watcher and later drops it.
    class Watcher : public UsbDeviceWatcher {
    public:
        explicit Watcher(bool& alive)
            : alive_(alive)
        {
            alive_ = true;
        }
        ~Watcher() override { alive_ = false; }

    private:
        bool& alive_;
    };

    // The handlers are stored so a test can call them later. Devices in pluggedIn arrive before
    // this call returns, which is before the main window holds the watcher.
    std::unique_ptr<UsbDeviceWatcher> CreateWatcher(UsbDeviceHandler OnUSBArrival, UsbDeviceHandler OnUSBRemove,
        const std::vector<std::string>& SupportedDeviceList, UsbNoticeHandler log, UsbNoticeHandler error) override
    {
        arrival = std::move(OnUSBArrival);
        removal = std::move(OnUSBRemove);
        logNotice = std::move(log);
        errorNotice = std::move(error);
        supported = SupportedDeviceList;
        for (const std::string& id : pluggedIn)
            arrival(id);
        return std::make_unique<Watcher>(alive);
    }

    std::vector<std::string> pluggedIn;
    UsbDeviceHandler arrival;
    UsbDeviceHandler removal;
    UsbNoticeHandler logNotice;
    UsbNoticeHandler errorNotice;
    std::vector<std::string> supported;
    bool alive = false;
};

} // namespace talvix::test
