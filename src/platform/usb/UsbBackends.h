#pragma once
// The USB back end chosen at start by the environment variable TALVIX5_USB:
//
//   unset, empty or "libusb"  real CP210x bridges through libusb (the default)
//   "sim:<n>"                 a simulated bus with n simulated terminals (1 to 99) in USBXpress
//                             mode, serial numbers 200001, 200002, ..., each with 10 records;
//                             their product string is the first supported device of the settings
//   "off"                     no USB at all: USB stations cannot open their ports
//
// The back end is made when first asked for; when it cannot be made (libusb does not start, a
// choice not understood) the reason is told once and there is none.

#include <functional>
#include <memory>
#include <string>

#include "platform/EventLoop.h"
#include "platform/UsbBackend.h"

namespace talvix {

inline constexpr const char* UsbBackendVariable = "TALVIX5_USB";

class ChosenUsbBackend final : public UsbBackendSource {
public:
    // choice: the variable's value (null when unset); notice: where a failure is told.
    ChosenUsbBackend(EventLoop& loop, const char* choice, std::function<void(const std::string&)> notice);
    ~ChosenUsbBackend() override;
    UsbBackend* usbBackend() override;

private:
    EventLoop& loop_;
    std::string choice_;
    std::function<void(const std::string&)> notice_;
    bool made_ = false;
    std::unique_ptr<UsbBackend> backend_;
};

} // namespace talvix
