/*
 * Creates the station's port back ends on one event loop, a new object owned by the caller on each
 * call.
 */
#include "port/StandardPortBackends.h"

#include "port/StandardDevices.h"
#include "port/TWsComPort.h"
#include "port/TXmProtocol.h"
#include "port/UnavailableUsbPort.h"
#include "port/tUSBxp.h"

namespace talvix {

StandardPortBackends::StandardPortBackends(
    EventLoop& loop, ComPortNames names, SelectPortDialog* selectPort, UsbBackendSource* usb)
    : loop_(loop)
    , names_(names)
    , selectPort_(selectPort)
    , usb_(usb)
{ }

std::unique_ptr<ComPortBackend> StandardPortBackends::createComPort()
{
    auto port = std::make_unique<TWsComPort>(loop_, standardPortDevices(loop_, names_));
    port->SetOutSize(StationOutSize);
    port->SetWsPort("10001");
    port->setSelectPortDialog(selectPort_);
    return port;
}

// The engine is bound to the port this factory made, which is always a TWsComPort.
std::unique_ptr<ProtocolBackend> StandardPortBackends::createProtocol(ComPortBackend& port)
{
    return std::make_unique<TXmProtocol>(dynamic_cast<TWsComPort&>(port));
}

std::unique_ptr<UsbPortBackend> StandardPortBackends::createUsbPort(const std::string& USBId)
{
    // Both a missing source and a source without a back end give a port that fails when it opens.
    UsbBackend* backend = usb_ ? usb_->usbBackend() : nullptr;
    if (!backend)
        return std::make_unique<UnavailableUsbPort>();
    // Every USB port made here uses the same workers_, which gives each worker a thread of its
    // own.
    return std::make_unique<tUSBxp>(loop_, backend->xpress(), workers_, USBId);
}

} // namespace talvix
