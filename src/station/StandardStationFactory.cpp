#include "station/StandardStationFactory.h"

namespace talvix {

StandardStationFactory::StandardStationFactory(EventLoop& loop, MessageDialogs& messages, PortDialogs& portDialogs,
    ConfigTransferDialogs& configDialogs, SelectPortDialog* selectPort, UsbBackendSource* usb, StationActivity* activity)
    : loop_(loop)
    , messages_(messages)
    , portDialogs_(portDialogs)
    , configDialogs_(configDialogs)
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

const StationServices& StandardStationFactory::services(TMainForm& owner)
{
    if (!services_) {
        backends_.emplace(loop_, ComPortNames(&owner.Settings().InitFile()), selectPort_, usb_);
        services_.emplace(StationServices { loop_, *backends_, messages_, portDialogs_, configDialogs_, activity_ });
    }
    return *services_;
}

} // namespace talvix
