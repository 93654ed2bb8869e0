/*
 * Builds the USB back end named by the choice string on first request: a libusb one, a simulated
 * bus with terminals, or none. Each back end owns its USBXpress interface, its manufacturing
 * interface and its device watch, and hands them out by reference. The simulated back end plugs
 * its terminals in when the watcher starts, naming them after the first supported product.
 */
#include "platform/usb/UsbBackends.h"

#include <charconv>
#include <utility>

#include "platform/usb/LibusbCp210xMfg.h"
#include "platform/usb/LibusbDeviceWatch.h"
#include "platform/usb/LibusbUsbXpress.h"
#include "platform/usb/SimCp210xMfg.h"
#include "platform/usb/SimUsbBus.h"
#include "platform/usb/SimUsbXpress.h"
#include "sim/SimTerminal.h"

namespace talvix {

namespace {

class LibusbBackend final : public UsbBackend {
public:
    LibusbBackend(EventLoop& loop, std::shared_ptr<LibusbSession> session)
        : session_(session)
        , xpress_(session)
        , manufacturing_(session)
        , watch_(loop, session, manufacturing_)
    { }
    UsbXpressApi& xpress() override { return xpress_; }
    Cp210xMfgApi& manufacturing() override { return manufacturing_; }
    DeviceWatch& deviceWatch() override { return watch_; }

private:
    // Declared first, so the session is destroyed after the interfaces that use it.
    std::shared_ptr<LibusbSession> session_;
    LibusbUsbXpress xpress_;
    LibusbCp210xMfg manufacturing_;
    LibusbDeviceWatch watch_;
};

class SimBackend final : public UsbBackend {
public:
    static constexpr long FirstSerial = 200001;
    static constexpr int Records = 10;

    SimBackend(EventLoop& loop, int terminals)
        : loop_(loop)
        , terminalCount_(terminals)
        , bus_(loop)
        , xpress_(bus_)
        , manufacturing_(bus_)
    { }
    UsbXpressApi& xpress() override { return xpress_; }
    Cp210xMfgApi& manufacturing() override { return manufacturing_; }
    DeviceWatch& deviceWatch() override { return bus_; }

    void watcherStarting(const std::vector<std::string>& supported) override
    {
        // Terminals are made and plugged in only at the first start; a later start leaves the bus
        // as it is.
        if (!terminals_.empty())
            return;
        for (int i = 0; i < terminalCount_; ++i) {
            // With 3 terminals the serial numbers are 200001, 200002 and 200003.
            const std::string serial = std::to_string(FirstSerial + i);
            sim::SimTerminalConfig config;
            config.serialNumber = serial;
            terminals_.push_back(std::make_unique<sim::SimTerminal>(loop_, config));
            terminals_.back()->addRecords(Records);
            SimUsbIdentity identity;
            // With no supported devices the product string stays empty.
            identity.product = supported.empty() ? std::string() : supported.front();
            identity.serialNumber = serial;
            bus_.plugIn(identity, terminals_.back().get());
        }
    }

private:
    EventLoop& loop_;
    int terminalCount_;
    // Declared before bus_, so the bus is destroyed first and each terminal outlives the device it
    // is plugged into.
    std::vector<std::unique_ptr<sim::SimTerminal>> terminals_;
    SimUsbBus bus_;
    SimUsbXpress xpress_;
    SimCp210xMfg manufacturing_;
};

} // namespace

ChosenUsbBackend::ChosenUsbBackend(EventLoop& loop, const char* choice, std::function<void(const std::string&)> notice)
    : loop_(loop)
    , choice_(choice ? choice : "")
    , notice_(std::move(notice))
{ }

ChosenUsbBackend::~ChosenUsbBackend() = default;

UsbBackend* ChosenUsbBackend::usbBackend()
{
    // Only the first call chooses. Later calls return the same back end, or null after a failure,
    // without telling the failure again.
    if (std::exchange(made_, true))
        return backend_.get();
    const auto tell = [this](const std::string& text) {
        if (notice_)
            notice_("USB stations are not available: " + text);
    };
    if (choice_.empty() || choice_ == "libusb") {
        std::string error;
        if (auto session = LibusbSession::create(error))
            backend_ = std::make_unique<LibusbBackend>(loop_, std::move(session));
        else
            tell(error);
    } else if (choice_.rfind("sim:", 0) == 0) {
        int terminals = 0;
        const char* first = choice_.data() + 4;
        const char* last = choice_.data() + choice_.size();
        // Example: "sim:2" parses 2 with end at last. "sim:2x" stops before the x, and "sim:0" or
        // "sim:100" is out of range, so each of these is told and gives no back end.
        const auto [end, error] = std::from_chars(first, last, terminals);
        if (error == std::errc() && end == last && terminals >= 1 && terminals <= 99)
            backend_ = std::make_unique<SimBackend>(loop_, terminals);
        else
            tell(std::string(UsbBackendVariable) + "=" + choice_ + " needs 1 to 99 terminals, as in sim:2");
    } else if (choice_ != "off") {
        tell(std::string(UsbBackendVariable) + "=" + choice_ + " is not understood (libusb, sim:<n> or off)");
    }
    return backend_.get();
}

} // namespace talvix
