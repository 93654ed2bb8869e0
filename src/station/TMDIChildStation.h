#pragma once
// A station engine (TMDIChild) as the main window drives it (StationHandle), and the factory the
// main window creates its stations with.
//
// The adapter owns its engine and is the engine's StationHost: texts, log, password, saving and
// removing reach the one main window that owns the station. Closing always ends the station,
// because the main window has already taken it out of its list: BeginClose confirms an open
// options page first (as the engine's own close query asks) and starts the engine's closing,
// which is done when its port is closed; EndClose writes the closing log line, then its window
// (when it has one) goes.

#include <memory>
#include <string>

#include "platform/EventLoop.h"
#include "platform/MessageDialogs.h"
#include "port/PortBackendFactory.h"
#include "shell/StationHandle.h"
#include "shell/TMainForm.h"
#include "station/PortDialogs.h"
#include "station/StationActivity.h"
#include "station/StationFrame.h"
#include "station/TMDIChild.h"

namespace talvix {

// What every station of the program shares; all outlive the stations.
struct StationServices {
    EventLoop& loop;
    PortBackendFactory& backends;
    MessageDialogs& messages;
    PortDialogs& portDialogs;
    ConfigTransferDialogs& configDialogs;
    MaintenanceDialogs& maintenance;
    StationActivity* activity = nullptr; // told of mode changes and stored files when set
};

// The station window's client area; the window is never resized.
inline constexpr int StationWindowWidth = 310;
inline constexpr int StationWindowHeight = 192;
// The main window waits for a closing station this long: the drain limit and both pauses, with room.
static_assert(CloseDrainLimit + 3 * ClosePause <= StationClosingLimit);

class TMDIChildStation final : public StationHandle {
public:
    // A serial or network station of owner, not yet loaded.
    TMDIChildStation(TMainForm& owner, const StationServices& services);
    // A USB station numbered no for the device ID (CreateUSB), not yet loaded.
    TMDIChildStation(TMainForm& owner, const StationServices& services, int no, const std::string& ID);

    TMDIChild& Child() { return *child_; }
    const TMDIChild& Child() const { return *child_; }
    // The window the station is shown in from now on; it places the station from then on and
    // goes when the station is closed.
    void attachFrame(std::unique_ptr<StationFrame> frame) { frame_ = std::move(frame); }

    int ChildNo() const override { return child_->ChildNo; }
    int StationsNr() const override { return child_->StationsNr; }
    int PosIndex() const override { return child_->PosIndex; }
    void SetPosIndex(int index) override { child_->PosIndex = index; }
    std::string USBId() const override { return child_->USBId; }
    bool IsUSBChild() const override { return child_->IsUSBChild(); }
    void SetWindowCascadeItem(bool checked) override { child_->WindowCascadeItem = checked; }
    void SetWindowTileItem(bool checked) override { child_->WindowTileItem = checked; }
    std::string EditDataPath() const override { return child_->Settings.EditDataPath; }
    // The window's bounds, or without a window the saved place and the client area's size.
    WindowBounds Bounds() const override;
    // The place is saved as "XPos" and "YPos"; a window is moved there.
    void MoveTo(int left, int top) override;

    // Loading reads the saved place, where a window is put.
    void ChildLoad(ProfileFile& IFile, int MyChildNo, bool New) override;
    void USBChildLoad(ProfileFile& IFile, int MyChildNo, bool New) override;
    void ChildNewInit(ProfileFile& IFile, int MyChildNo) override { child_->ChildNewInit(IFile, MyChildNo); }
    void ChildSave(ProfileFile& IFile, int MyChildNo) override { child_->ChildSave(IFile, MyChildNo); }
    bool ChildModify(ProfileFile& IFile, int MyChildNo) override { return child_->ChildModify(IFile, MyChildNo); }
    void DecChildNo(int DeleteChildNo) override { child_->DecChildNo(DeleteChildNo); }
    void SetStationTitle(int number) override { child_->SetStationTitle(number); }

    void BeginClose() override;
    bool ClosingDone() const override { return child_->CanClose; }
    void EndClose() override;

private:
    void placeFrame();

    class Host final : public StationHost {
    public:
        Host(TMainForm& owner, TMDIChildStation& station, const StationServices& services);
        std::string GetText(const std::string& Ident, const std::string& Default) const override;
        std::string ProgPath() const override;
        int LogLevel() const override;
        void LogStationLine(
            int StationsNr, int Level, const std::string& SNr, const std::string& Rec, const std::string& Msg) override;
        bool CheckPassword() override;
        bool IsActiveChild(const TMDIChild& child) const override;
        std::string DefaultDataPath() const override;
        std::string UpdateProgPath() const override;
        bool SaveSingleChild(TMDIChild& Child) override;
        void CloseStation(TMDIChild& Child) override;
        PortDialogs& portDialogs() override { return dialogs_; }
        MaintenanceDialogs& maintenanceDialogs() override { return maintenance_; }
        std::string DefaultDialogUpdatePath() const override;
        void SetDefaultDialogUpdatePath(const std::string& path) override;
        bool CtrlFilesEnable() const override;
        std::string ErrorDumpName() const override;
        void OpenEditor(const std::string& FileName) override;
        ConfigTransferDialogs& configTransferDialogs() override { return configDialogs_; }
        std::string ConfigFileName() const override;
        std::string DefaultDialogTablePath() const override;
        void SetDefaultDialogTablePath(const std::string& path) override;
        std::string DefaultDialogConfigPath() const override;
        void SetDefaultDialogConfigPath(const std::string& path) override;
        void ModeChanged(const TMDIChild& child) override;
        void FileStored(const TMDIChild& child, const std::string& path) override;

    private:
        TMainForm& owner_;
        TMDIChildStation& station_;
        PortDialogs& dialogs_;
        ConfigTransferDialogs& configDialogs_;
        MaintenanceDialogs& maintenance_;
        StationActivity* activity_;
    };

    Host host_;
    std::unique_ptr<TMDIChild> child_;
    // After the engine, so the window goes first: it watches the engine, never the reverse.
    std::unique_ptr<StationFrame> frame_;
};

// Makes TMDIChild stations over the port back ends the program uses.
class TMDIChildStationFactory final : public StationFactory {
public:
    explicit TMDIChildStationFactory(const StationServices& services)
        : services_(services)
    { }
    std::unique_ptr<StationHandle> CreateStation(TMainForm& owner) override;
    std::unique_ptr<StationHandle> CreateUSB(TMainForm& owner, int no, const std::string& ID) override;

private:
    StationServices services_;
};

} // namespace talvix
