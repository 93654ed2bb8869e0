/*
 * Adapts a TMDIChild engine to the main window's StationHandle and serves as the engine's
 * StationHost, so the engine reaches the owning TMainForm only through Host. Most Host calls
 * forward to the owner or its settings. The Host calls that take the engine pass the adapter
 * instead, because the main window knows its stations by handle. Placement keeps the engine's
 * Settings.Left and Settings.Top as the saved place and mirrors them onto an attached
 * StationFrame. The factory gives every station the services it was built with.
 */
#include "station/TMDIChildStation.h"

namespace talvix {

// host_ is declared before child_, so it is already built when the engine is given a reference to
// it.
TMDIChildStation::TMDIChildStation(TMainForm& owner, const StationServices& services)
    : host_(owner, *this, services)
    , child_(std::make_unique<TMDIChild>(services.loop, host_, services.messages, services.backends))
{ }

TMDIChildStation::TMDIChildStation(TMainForm& owner, const StationServices& services, int no, const std::string& ID)
    : host_(owner, *this, services)
    , child_(TMDIChild::CreateUSB(services.loop, host_, services.messages, services.backends, no, ID))
{ }

WindowBounds TMDIChildStation::Bounds() const
{
    if (frame_)
        return frame_->Bounds();
    // Without a window, with Left 20 and Top 40 for example, this gives {20, 40, 310, 192}.
    return { child_->Settings.Left, child_->Settings.Top, StationWindowWidth, StationWindowHeight };
}

void TMDIChildStation::MoveTo(int left, int top)
{
    // The settings change first, with or without a window, so Bounds and a later save see the new
    // place.
    child_->Settings.Left = left;
    child_->Settings.Top = top;
    if (frame_)
        frame_->MoveTo(left, top);
}

void TMDIChildStation::ChildLoad(ProfileFile& IFile, int MyChildNo, bool New)
{
    child_->ChildLoad(IFile, MyChildNo, New);
    // Loading replaces Left and Top. An attached window is moved to them; without one, the place
    // waits in the settings.
    placeFrame();
}

void TMDIChildStation::USBChildLoad(ProfileFile& IFile, int MyChildNo, bool New)
{
    child_->USBChildLoad(IFile, MyChildNo, New);
    placeFrame();
}

void TMDIChildStation::placeFrame()
{
    if (frame_)
        frame_->MoveTo(child_->Settings.Left, child_->Settings.Top);
}

void TMDIChildStation::BeginClose()
{
    // A false first answer leads to one more query, whose answer is not checked. The engine's
    // CanClose, read by ClosingDone, tells when closing is over.
    if (!child_->FormCloseQuery())
        child_->FormCloseQuery();
}

void TMDIChildStation::EndClose()
{
    child_->FormClose();
    // The window goes only after FormClose, since it watches the engine. From here on, Bounds and
    // MoveTo work on the settings alone.
    frame_.reset();
}

TMDIChildStation::Host::Host(TMainForm& owner, TMDIChildStation& station, const StationServices& services)
    : owner_(owner)
    , station_(station)
    , dialogs_(services.portDialogs)
    , configDialogs_(services.configDialogs)
    , maintenance_(services.maintenance)
    , activity_(services.activity)
{ }

std::string TMDIChildStation::Host::GetText(const std::string& Ident, const std::string& Default) const
{
    return owner_.GetText(Ident, Default);
}

std::string TMDIChildStation::Host::ProgPath() const
{
    return owner_.Settings().ProgPath;
}

int TMDIChildStation::Host::LogLevel() const
{
    return owner_.Log().LogLevel();
}

void TMDIChildStation::Host::LogStationLine(
    int StationsNr, int Level, const std::string& SNr, const std::string& Rec, const std::string& Msg)
{
    owner_.AddMsg2Log(StationsNr, Level, SNr, Rec, Msg);
}

bool TMDIChildStation::Host::CheckPassword()
{
    return owner_.CheckPassword();
}

bool TMDIChildStation::Host::IsActiveChild(const TMDIChild&) const
{
    // The argument is not used: the adapter, not the engine, is compared with the main window's
    // active child.
    return owner_.ActiveMDIChild() == &station_;
}

std::string TMDIChildStation::Host::DefaultDataPath() const
{
    return owner_.Settings().DefaultDataPath;
}

std::string TMDIChildStation::Host::UpdateProgPath() const
{
    return owner_.Settings().UpdateProgPath;
}

bool TMDIChildStation::Host::SaveSingleChild(TMDIChild&)
{
    // Like CloseStation, this passes the adapter rather than the engine, since the main window
    // keeps its stations as handles.
    return owner_.SaveSingleChild(station_);
}

void TMDIChildStation::Host::CloseStation(TMDIChild&)
{
    owner_.CloseStation(station_);
}

std::string TMDIChildStation::Host::DefaultDialogUpdatePath() const
{
    return owner_.Settings().DefaultDialogUpdatePath;
}

void TMDIChildStation::Host::SetDefaultDialogUpdatePath(const std::string& path)
{
    // Written straight into the main window's settings, so other stations of the same main window
    // read the new path from then on.
    owner_.Settings().DefaultDialogUpdatePath = path;
}

bool TMDIChildStation::Host::CtrlFilesEnable() const
{
    return owner_.Settings().CtrlFilesEnable;
}

std::string TMDIChildStation::Host::ErrorDumpName() const
{
    return owner_.Settings().ErrorDumpName;
}

void TMDIChildStation::Host::OpenEditor(const std::string& FileName)
{
    owner_.OpenEditor(FileName);
}

std::string TMDIChildStation::Host::ConfigFileName() const
{
    return owner_.Settings().ConfigFileName;
}

std::string TMDIChildStation::Host::DefaultDialogTablePath() const
{
    return owner_.Settings().DefaultDialogTablePath;
}

void TMDIChildStation::Host::SetDefaultDialogTablePath(const std::string& path)
{
    owner_.Settings().DefaultDialogTablePath = path;
}

std::string TMDIChildStation::Host::DefaultDialogConfigPath() const
{
    return owner_.Settings().DefaultDialogConfigPath;
}

void TMDIChildStation::Host::SetDefaultDialogConfigPath(const std::string& path)
{
    owner_.Settings().DefaultDialogConfigPath = path;
}

void TMDIChildStation::Host::ModeChanged(const TMDIChild& child)
{
    // Without a StationActivity in the services, mode changes and stored files are not reported.
    if (activity_)
        activity_->ModeChanged(child);
}

void TMDIChildStation::Host::FileStored(const TMDIChild& child, const std::string& path)
{
    if (activity_)
        activity_->FileStored(child, path);
}

std::unique_ptr<StationHandle> TMDIChildStationFactory::CreateStation(TMainForm& owner)
{
    return std::make_unique<TMDIChildStation>(owner, services_);
}

std::unique_ptr<StationHandle> TMDIChildStationFactory::CreateUSB(TMainForm& owner, int no, const std::string& ID)
{
    return std::make_unique<TMDIChildStation>(owner, services_, no, ID);
}

} // namespace talvix
