/*
 * The main window's logic without widgets: it finds and reads the settings file, loads the
 * stations it names, and keeps their numbers, arrangement and menu marks in step. It also follows
 * USB arrivals and removals, and saves on request or at close. FormCreate must run first, because
 * it builds settings_ and TextList_, which later methods use. FormShow then loads the stations
 * once, and FormClose saves and closes them before the log stops.
 */
#include "shell/TMainForm.h"

#include <algorithm>

#include "shell/EditorCommand.h"
#include "shell/SettingsIntegrity.h"
#include "shell/SettingsLayout.h"
#include "shell/StationArrangement.h"

namespace talvix {

TMainForm::TMainForm(const MainFormServices& services, std::string progPath, std::string settingsArgument)
    : services_(services)
    , progPath_(std::move(progPath))
    , settingsArgument_(std::move(settingsArgument))
    , passwordDialog_(services.messages, "")
    , log_(services.loop)
    , stations_(services.loop)
{ }

TMainForm::~TMainForm() = default;

bool TMainForm::FormCreate()
{
    FirstShow_ = true;
    const ProgramFolders folders = ResolveProgramFolders(progPath_, settingsArgument_);
    const std::string seedFailure
        = SeedFromFactory(folders, !settingsArgument_.empty(), FactoryFolder(progPath_), LocaleLanguage());
    if (!seedFailure.empty())
        services_.messages.ShowMessage(seedFailure);
    // Runs after seeding, so a settings file just made from the factory files counts as present; a
    // failed copy is shown and the start goes on, while no file at all ends it with false.
    const SettingsFileResult found = FindOrCreateSettingsFile(folders.IniDatei);
    if (found.status == SettingsFileStatus::NotFound) {
        services_.messages.ShowMessage(found.message);
        return false;
    }
    if (found.status == SettingsFileStatus::CopyFailed)
        services_.messages.ShowMessage(found.message);

    settings_ = std::make_unique<ProgramSettings>(folders, options_);
    // Saves of settings_ write the station sections through this callback, which asks the stations
    // in memory.
    settings_->setStationSectionWriter([this](ProfileFile& file) { return writeStationSections(file); });
    settings_->ReadAtStart();
    settings_->Modify = false;

    services_.messageBoxTexts.SetLanguageFile(settings_->LanguageFile);
    passwordDialog_.setLanguageFile(settings_->LanguageFile);
    // The log starts only for a level above 0; a failure to start it is shown and the start goes
    // on.
    if (settings_->LogLevel > 0) {
        const std::string failure = log_.start(
            { settings_->LogLevel, settings_->LogDelimiter, settings_->LogPath, settings_->LogFileValidityPeriod });
        if (!failure.empty())
            services_.messages.ShowMessage(failure);
    }
    TextList_ = std::make_unique<TextCatalogue>(settings_->LanguageFile);
    captions_ = CaptionMainWindow(*TextList_);
    return true;
}

void TMainForm::FormShow()
{
    if (FirstShow_) {
        FirstShow_ = false;
        LoadForm();
        // The USB watcher exists only when USB is enabled in the settings and the platform
        // supplies a watcher factory; its errors go both to the log and to a message box.
        if (settings_->UsbEnable && services_.usbWatchers)
            UsbDevice_ = services_.usbWatchers->CreateWatcher([this](const std::string& id) { OnUSBArrival(id); },
                [this](const std::string& id) { OnUSBRemove(id); }, settings_->SupportedDeviceList,
                [this](const std::string& line) { log_.AddMsg2Log(0, 0, "", "", line); },
                [this](const std::string& error) {
                    log_.AddMsg2Log(0, 0, "", "", error);
                    services_.messages.ShowMessage(error);
                });
    }
    // Checked on every showing, not just the first; the result reaches the user only when it
    // carries an error.
    if (settings_->SaveNeededAtShow())
        reportSaveError(settings_->SaveFormSimple());
}

void TMainForm::LoadForm()
{
    const MainWndLayout layout = settings_->LoadForm();
    if (layout.StartAsIcon) {
        services_.view.ActivateTrayIcon();
        Timer1_ = services_.loop.callLater(StartAsIconDelay, [this] { services_.view.HideApplication(); });
    }
    services_.view.SetBounds({ layout.XPos, layout.YPos, layout.Width, layout.Height });
    int stations = layout.ChildNo;
    if (stations > MaxStations) {
        const std::string notice = "The settings file asks for " + std::to_string(stations)
            + " stations (\"ChildNo\"); only the first " + std::to_string(MaxStations) + " are loaded.";
        log_.MainWindowLine(notice);
        services_.messages.ShowMessage(notice);
        // The check below uses this capped count, so station sections beyond MaxStations get the
        // file protected.
        stations = MaxStations;
    }
    for (int i = 1; i <= stations; ++i) {
        StationHandle& station = addStation(services_.stations.CreateStation(*this));
        // Station i gets section number i and tile cell i - 1, so the first station holds cell 0.
        station.SetPosIndex(i - 1);
        station.ChildLoad(settings_->InitFile(), i, false);
    }
    // Never save what was not loaded: a save would erase the station sections the start missed.
    const std::string notice = UnloadedSettingsNotice(settings_->InitFile(), stations);
    if (!notice.empty()) {
        settings_->ProtectFile(notice);
        log_.MainWindowLine(notice);
        services_.messages.ShowMessage(notice);
    }
}

void TMainForm::FormClose()
{
    ProfileFile& ini = settings_->InitFile();
    const std::vector<StationHandle*>& order = stations_.inWindowOrder();
    // The number passed is the window's place; the station answers from its own state.
    for (std::size_t i = 0; i < order.size() && !settings_->Modify; ++i)
        settings_->Modify = order[i]->ChildModify(ini, static_cast<int>(i) + 1);
    // SaveForm receives CheckPassword as a callback and decides itself when to call it.
    if (settings_->Modify)
        reportSaveError(settings_->SaveForm([this] { return CheckPassword(); }));
    // Stations close after the save, so their sections are written from their last state; the log
    // shuts down last, so the closing log lines of EndClose still reach it.
    stations_.closeAll();
    // The watcher goes after closeAll, which serves the loop and may still see a USB arrival; the
    // window of that arrival is closed in closeAll's next round.
    UsbDevice_.reset();
    Timer1_.reset();
    log_.shutdown();
}

std::string TMainForm::GetText(const std::string& Ident, const std::string& Default) const
{
    return TextList_->GetText(Ident, Default);
}

void TMainForm::AddMsg2Log(int station, int typ, const std::string& snr, const std::string& rec, const std::string& s)
{
    log_.AddMsg2Log(station, typ, snr, rec, s);
}

bool TMainForm::CheckPassword()
{
    return talvix::CheckPassword(settings_->Password, passwordDialog_, services_.passwordView);
}

bool TMainForm::SaveSingleChild(StationHandle& Child)
{
    try {
        Child.ChildSave(settings_->InitFile(), Child.ChildNo());
    } catch (const ProfileWriteError& e) {
        // A write failure is reported like a failed save and gives false instead of passing the
        // exception on.
        reportSaveError({ false, e.what() });
        return false;
    }
    return true;
}

void TMainForm::OpenEditor(const std::string& FileName)
{
    const EditorCommand command = EditorCommandFor(options_.EditEditor(), FileName);
    if (!command.program.empty())
        services_.processes.StartDetached(command.program, command.arguments);
}

void TMainForm::DateiOpenItemClick()
{
    const StationHandle* active = stations_.active();
    // The front station's data folder is offered first, and the settings' DataPath when no station
    // is open.
    DateiOpen(active ? active->EditDataPath() : settings_->DataPath);
}

void TMainForm::DateiOpen(const std::string& Dir)
{
    if (!CheckPassword())
        return;
    OpenDialogRequest request;
    request.Title = GetText("dlg_FileEdit", UnknownText);
    request.Filter = DateiOpenFilter;
    request.InitialDir = Dir;
    if (const auto chosen = services_.fileDialogs.OpenFile(request))
        OpenEditor(*chosen);
}

void TMainForm::OptionSaveItemClick()
{
    reportSaveError(settings_->SaveForm([this] { return CheckPassword(); }));
}

void TMainForm::TalvixOptionItemClick()
{
    settings_->TalvixOptionItemClick(services_.optionsView, [this] { return CheckPassword(); });
}

void TMainForm::miAddSerialPortClick()
{
    if (!CheckPassword())
        return;
    // USB stations are left out of the count: with serial stations 1 and 2 and one USB station,
    // the new one gets 3.
    const int n = serialStationCount() + 1;
    StationHandle& station = addStation(services_.stations.CreateStation(*this));
    station.ChildNewInit(settings_->InitFile(), n);
    settings_->Modify = true;
    if (miCascadeChecked())
        miCascadeClick();
    else
        miTileClick();
}

void TMainForm::CloseStation(StationHandle& Child)
{
    const std::vector<StationHandle*>& order = stations_.inWindowOrder();
    if (std::find(order.begin(), order.end(), &Child) == order.end())
        return;
    // Only a serial or network station leaves a gap: a USB station's negative number would
    // move every other station down.
    const bool renumber = !Child.IsUSBChild();
    // Every station is told the removed number, the closing one too, and only those above it move
    // down. With 1, 2, 3 and 2 closing, 3 becomes 2, and every title is set again.
    const int deleted = Child.ChildNo();
    for (StationHandle* station : order) {
        if (renumber)
            station->DecChildNo(deleted);
        station->SetStationTitle(station->ChildNo());
    }
    // Child's number is read before close, because after it the window is on its way to
    // destruction from the event loop.
    stations_.close(Child);
    settings_->Modify = true;
}

void TMainForm::OnUSBArrival(const std::string& DeviceID)
{
    // lowest starts at 0 and serial stations are positive, so the first USB station gets -1. With
    // -1 and -3 open, the next gets -4, so a freed number is not reused while a lower one is open.
    int lowest = 0;
    for (const StationHandle* station : stations_.inWindowOrder())
        lowest = std::min(lowest, station->StationsNr());
    const int number = lowest - 1;
    log_.MainWindowLine("USB-Device Connected:" + DeviceID + " Index:" + std::to_string(number));
    StationHandle& station = addStation(services_.stations.CreateUSB(*this, number, DeviceID));
    station.USBChildLoad(settings_->InitFile(), number, true);
    AutomaticChildPos(station);
}

void TMainForm::OnUSBRemove(const std::string& DeviceID)
{
    const std::vector<StationHandle*>& order = stations_.inWindowOrder();
    // Only USB stations: the empty identification of the others must never match.
    const auto found = std::find_if(order.begin(), order.end(),
        [&](const StationHandle* station) { return station->IsUSBChild() && station->USBId() == DeviceID; });
    if (found == order.end()) {
        log_.MainWindowLine("Unknown USB-Device removed:" + DeviceID);
        return;
    }
    stations_.close(**found);
    log_.MainWindowLine("USB-Device Removed:" + DeviceID);
}

void TMainForm::miCascadeClick()
{
    // x is the new check state, the opposite of the current one; unchecking removes the marks and
    // sets the mode to none but leaves the windows where they are.
    const bool x = !miCascadeChecked();
    for (StationHandle* station : stations_.inWindowOrder())
        station->SetWindowCascadeItem(x);
    if (x)
        services_.view.Cascade();
    settings_->WndMode = x ? wmCascade : wmNone;
    settings_->Modify = true;
}

void TMainForm::miTileClick()
{
    const bool x = !miTileChecked();
    const std::vector<StationHandle*>& order = stations_.inWindowOrder();
    for (StationHandle* station : order) {
        // All cells are freed first so that TilePlace assigns them afresh, going from the back
        // window to the front one.
        station->SetPosIndex(-1);
        station->SetWindowTileItem(x);
    }
    if (x)
        for (auto it = order.rbegin(); it != order.rend(); ++it)
            TilePlace(**it);
    settings_->WndMode = x ? wmTile : wmNone;
    settings_->Modify = true;
}

void TMainForm::StationActivated(const StationHandle& station)
{
    stations_.activate(station);
}

void TMainForm::FormBoundsChanged(const WindowBounds& bounds)
{
    // Only a change of size marks the settings modified; a move is recorded but alone triggers no
    // save at close.
    if (bounds.Width != settings_->Width || bounds.Height != settings_->Height)
        settings_->Modify = true;
    settings_->XPos = bounds.Left;
    settings_->YPos = bounds.Top;
    settings_->Width = bounds.Width;
    settings_->Height = bounds.Height;
}

StationHandle& TMainForm::addStation(std::unique_ptr<StationHandle> station)
{
    StationHandle& added = stations_.add(std::move(station));
    // A new station's menu marks copy the main menu's, keeping the radio group the same in every
    // window.
    added.SetWindowCascadeItem(miCascadeChecked());
    added.SetWindowTileItem(miTileChecked());
    return added;
}

void TMainForm::AutomaticChildPos(StationHandle& station)
{
    switch (WndMode()) {
    case wmTile:
        TilePlace(station);
        break;
    case wmCascade:
        services_.view.Cascade();
        break;
    case wmNone: {
        const WindowBounds own = station.Bounds();
        // With no arrangement mode the window keeps its size and is centred in the client area.
        const WindowOrigin centre = CentredOrigin(services_.view.Client(), own.Width, own.Height);
        station.MoveTo(centre.Left, centre.Top);
        break;
    }
    }
}

void TMainForm::TilePlace(StationHandle& station)
{
    std::vector<int> held;
    // Every station's cell is gathered, the placed one's own too, which is -1 for a new station or
    // after miTileClick.
    for (const StationHandle* other : stations_.inWindowOrder())
        held.push_back(other->PosIndex());
    const int cell = FreeTileCell(held, stations_.count());
    const WindowBounds own = station.Bounds();
    const WindowOrigin origin = TileCellOrigin(cell, services_.view.OuterWidth(), own.Width, own.Height);
    station.MoveTo(origin.Left, origin.Top);
    station.SetPosIndex(cell);
}

int TMainForm::serialStationCount() const
{
    const std::vector<StationHandle*>& order = stations_.inWindowOrder();
    return static_cast<int>(std::count_if(order.begin(), order.end(), [](auto* s) { return !s->IsUSBChild(); }));
}

int TMainForm::writeStationSections(ProfileFile& file)
{
    std::vector<StationHandle*> serial;
    for (StationHandle* station : stations_.inWindowOrder())
        if (!station->IsUSBChild())
            serial.push_back(station);
    // In number order, so a new file lists STATION1, STATION2, ... as a reader expects.
    std::sort(serial.begin(), serial.end(), [](auto* a, auto* b) { return a->ChildNo() < b->ChildNo(); });
    for (StationHandle* station : serial)
        station->ChildSave(file, station->ChildNo());
    // The count returned covers only serial and network stations; USB stations are left out here.
    return static_cast<int>(serial.size());
}

void TMainForm::reportSaveError(const SaveResult& result)
{
    if (!result.error.empty())
        services_.messages.MessageDlg(result.error, TMsgDlgType::mtError, mbOK);
}

} // namespace talvix
