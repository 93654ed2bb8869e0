#pragma once
// The stations of talvix5 --headless: the program's stations (StandardStationFactory) with the
// fixed dialog answers and every mode change and stored file on the report.

#include <memory>
#include <optional>
#include <ostream>

#include "maintenance/headless/HeadlessMaintenanceDialogs.h"
#include "maintenance/headless/NonInteractiveConfigDialogs.h"
#include "platform/EventLoop.h"
#include "shell/StationHandle.h"
#include "shell/headless/HeadlessReport.h"
#include "shell/headless/NonInteractiveDialogs.h"
#include "station/PortDialogs.h"
#include "station/StandardStationFactory.h"
#include "station/StationActivity.h"

namespace talvix {

// The port dialogs of a station's "Schnittstelle" command: both cancelled, the port stays as it is.
class HeadlessPortDialogs final : public PortDialogs {
public:
    explicit HeadlessPortDialogs(std::ostream& notices)
        : notices_(notices)
    { }
    std::optional<StationPortSettings> ExecutePortDialog(const StationPortSettings& ComPort) override;
    std::optional<int> ExecuteUsbPortDialog(int Baud) override;

private:
    std::ostream& notices_;
};

// A station's mode by its log name, with the serial number and records it has now.
class ReportedStationActivity final : public StationActivity {
public:
    explicit ReportedStationActivity(HeadlessReport& report)
        : report_(report)
    { }
    void ModeChanged(const TMDIChild& child) override;
    void FileStored(const TMDIChild& child, const std::string& path) override;

private:
    HeadlessReport& report_;
};

class HeadlessStationFactory final : public StationFactory {
public:
    // notices: where the dialogs say how they answered (standard error); usb: where USB
    // stations' ports get the library from (null: they cannot open).
    HeadlessStationFactory(EventLoop& loop, HeadlessDialogs& dialogs, HeadlessReport& report, std::ostream& notices,
        UsbBackendSource* usb = nullptr);

    std::unique_ptr<StationHandle> CreateStation(TMainForm& owner) override { return stations_.CreateStation(owner); }
    std::unique_ptr<StationHandle> CreateUSB(TMainForm& owner, int no, const std::string& ID) override
    {
        return stations_.CreateUSB(owner, no, ID);
    }

private:
    HeadlessPortDialogs portDialogs_;
    NonInteractiveConfigDialogs configDialogs_;
    HeadlessMaintenanceDialogs maintenance_;
    ReportedStationActivity activity_;
    StandardStationFactory stations_;
};

} // namespace talvix
