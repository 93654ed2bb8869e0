#pragma once
// The program's stations: TMDIChild engines over the standard port back ends, shared by the
// windowed program and --headless, which differ only in the dialogs and in who follows the
// stations' activity.
//
// The back ends are made with the first station: the port names ("ComPorts") come from the
// owner's settings file, which exists only from its FormCreate on and outlives its stations.

#include <memory>
#include <optional>
#include <string>

#include "platform/EventLoop.h"
#include "platform/MessageDialogs.h"
#include "platform/UsbBackend.h"
#include "port/SelectPortDialog.h"
#include "port/StandardPortBackends.h"
#include "shell/StationHandle.h"
#include "station/PortDialogs.h"
#include "station/StationActivity.h"
#include "station/TMDIChildStation.h"

namespace talvix {

// The dialogs every station of the program opens, one of each kind for all stations.
struct StationDialogs {
    MessageDialogs& messages;
    PortDialogs& portDialogs;
    ConfigTransferDialogs& configDialogs;
    MaintenanceDialogs& maintenance;
};

class StandardStationFactory final : public StationFactory {
public:
    // All outlive the factory. selectPort: the "Select Port" question of a serial port without
    // a valid number; usb: the USB back end of USB stations (null: their ports cannot open);
    // activity: told of mode changes and stored files (may be null).
    StandardStationFactory(EventLoop& loop, const StationDialogs& dialogs, SelectPortDialog* selectPort,
        UsbBackendSource* usb, StationActivity* activity = nullptr);

    std::unique_ptr<StationHandle> CreateStation(TMainForm& owner) override { return createStation(owner); }
    std::unique_ptr<StationHandle> CreateUSB(TMainForm& owner, int no, const std::string& ID) override
    {
        return createUSB(owner, no, ID);
    }

    // The same, for a caller that shows the engine in a window.
    std::unique_ptr<TMDIChildStation> createStation(TMainForm& owner);
    std::unique_ptr<TMDIChildStation> createUSB(TMainForm& owner, int no, const std::string& ID);

private:
    const StationServices& services(TMainForm& owner);

    EventLoop& loop_;
    StationDialogs dialogs_;
    SelectPortDialog* selectPort_;
    UsbBackendSource* usb_;
    StationActivity* activity_;
    std::optional<StandardPortBackends> backends_;
    std::optional<StationServices> services_;
};

} // namespace talvix
