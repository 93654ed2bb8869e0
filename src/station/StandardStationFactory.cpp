#include "station/StandardStationFactory.h"

namespace talvix {

StandardStationFactory::StandardStationFactory(EventLoop& loop, const StationDialogs& dialogs,
    SelectPortDialog* selectPort, UsbBackendSource* usb, StationActivity* activity)
    : loop_(loop)
    , dialogs_(dialogs)
    , selectPort_(selectPort)
    , usb_(usb)
    , activity_(activity)
{ }

std::unique_ptr<TMDIChildStation> StandardStationFactory::createStation(TMainForm& owner)
{
    return std::make_unique<TMDIChildStation>(owner, services(owner));
}

std::unique_ptr<TMDIChildStation> StandardStationFactory::createUSB(TMainForm& owner, int no, const std::string& ID)
{
    return std::make_unique<TMDIChildStation>(owner, services(owner), no, ID);
}

// The back ends read the port names from the settings of the owner passed on the first call.
// Owners passed on later calls reuse them without being read.
const StationServices& StandardStationFactory::services(TMainForm& owner)
{
    if (!services_) {
        backends_.emplace(loop_, ComPortNames(&owner.Settings().InitFile()), selectPort_, usb_);
        services_.emplace(StationServices { loop_, *backends_, dialogs_.messages, dialogs_.portDialogs,
            dialogs_.configDialogs, dialogs_.maintenance, activity_ });
    }
    return *services_;
}

} // namespace talvix
