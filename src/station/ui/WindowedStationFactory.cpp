/*
 * Wraps each station the standard factory creates in a window. A StationWindow is the content, a
 * StationSubWindow is the frame added to the main window, and a SubWindowFrame attached to the
 * station handle deletes that frame when the handle lets it go. MainFormStationHost answers the
 * window's requests by forwarding each one to TMainForm or MainFormWindow. The handle returned is
 * the engine's own TMDIChildStation, passed on as a StationHandle.
 */
#include "station/ui/WindowedStationFactory.h"

#include <QPointer>
#include <QTimer>

#include "shell/ui/MainFormWindow.h"
#include "shell/ui/StationSubWindow.h"
#include "station/ui/StationWindow.h"

namespace talvix {
namespace {

// The frame the station's handle places; deleting it deletes the station's window.
class SubWindowFrame final : public StationFrame {
public:
    explicit SubWindowFrame(StationSubWindow& window)
        : window_(&window)
    { }
    // Deleting a null pointer does nothing, so a sub-window that was already destroyed elsewhere,
    // which QPointer reports as null, is not deleted twice.
    ~SubWindowFrame() override { delete window_.data(); }
    // Once the sub-window is gone, the bounds are empty and moves are ignored.
    WindowBounds Bounds() const override { return window_ ? window_->bounds() : WindowBounds {}; }
    void MoveTo(int left, int top) override
    {
        if (window_)
            window_->move(left, top);
    }

private:
    QPointer<StationSubWindow> window_;
};

// The program around one station window: the main window and its logic.
class MainFormStationHost final : public StationWindowHost {
public:
    MainFormStationHost(TMainForm& form, MainFormWindow& window, HelpCommands& help, StationHandle& station)
        : form_(form)
        , window_(window)
        , help_(help)
        , station_(station)
    { }

    std::string GetText(const std::string& Ident, const std::string& Default) const override
    {
        return form_.GetText(Ident, Default);
    }
    // The station counts as active only when the main form's active MDI child is this very handle
    // object, compared by address.
    bool isActiveStation() const override { return form_.ActiveMDIChild() == &station_; }
    void setMainControlEnabled(const std::string& name, bool enabled) override
    {
        window_.setControlEnabled(QString::fromStdString(name), enabled);
    }
    void showMainDataFileSize(const std::string& caption, const std::string& hint) override
    {
        window_.setDataFileSize(QString::fromStdString(caption), QString::fromStdString(hint));
    }
    void cascade() override { form_.miCascadeClick(); }
    void tile() override { form_.miTileClick(); }
    void addStation() override { form_.miAddSerialPortClick(); }
    // Closing the station releases its frame, so this call ends with the calling window deleted.
    void deleteStation() override { form_.CloseStation(station_); }
    void exitProgram() override { window_.close(); }
    void saveOptions() override { form_.OptionSaveItemClick(); }
    void generalOptions() override { form_.TalvixOptionItemClick(); }
    void openDataFile(const std::string& Dir) override { form_.DateiOpen(Dir); }
    HelpCommands& help() override { return help_; }

private:
    TMainForm& form_;
    MainFormWindow& window_;
    HelpCommands& help_;
    StationHandle& station_;
};

} // namespace

std::unique_ptr<StationHandle> WindowedStationFactory::CreateStation(TMainForm& owner)
{
    // The engine's station is created first and then given its window.
    return shown(owner, stations_.createStation(owner));
}

std::unique_ptr<StationHandle> WindowedStationFactory::CreateUSB(TMainForm& owner, int no, const std::string& ID)
{
    return shown(owner, stations_.createUSB(owner, no, ID));
}

std::unique_ptr<StationHandle> WindowedStationFactory::shown(
    TMainForm& owner, std::unique_ptr<TMDIChildStation> station)
{
    // The child reference is taken before the station is returned. The move handler below writes
    // the child's saved Left and Top through that reference.
    TMDIChild& child = station->Child();
    auto* content = new StationWindow(child, std::make_unique<MainFormStationHost>(owner, window_, help_, *station));
    auto* frame = new StationSubWindow(*station, *content, content);
    // The saved place follows the window wherever the user puts it.
    frame->onMoved = [&child](int left, int top) {
        child.Settings.Left = left;
        child.Settings.Top = top;
    };
    // The frame is added to the main window first and then handed to the station. From then on,
    // the station's handle decides when the frame is deleted.
    window_.addStationWindow(frame);
    station->attachFrame(std::make_unique<SubWindowFrame>(*frame));
    return station;
}

} // namespace talvix
