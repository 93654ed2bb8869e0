#pragma once
// Simulated terminals on CP210x bridges emulated under umockdev, for talvix5's real libusb path:
// the tool holds the test bed, and a talvix5 started with its UMOCKDEV_DIR under umockdev's
// preload library (umockdev-wrapper) sees these bridges and nothing else. Each terminal is
// plugged into its own port of bus 1 in USBXpress mode, with the given product string and its
// serial number as the bridge's. They are unplugged when the tool ends.

#include <memory>
#include <string>

#include "TerminalSet.h"
#include "platform/EventLoop.h"

namespace talvix::test {
class UsbEmulator;
}

namespace talvix::termsim {

// The test bed announces plugging and unplugging through udev, which only umockdev's preload
// library redirects into it: when argv asks for USB terminals and the library is not loaded yet,
// the tool runs itself again with it. Returns only when there is nothing to do.
void runUnderUmockdevWhenAskedForUsb(int argc, char* argv[]);

class UsbTerminals {
public:
    // Prints the line "usb testbed UMOCKDEV_DIR=<folder>", then one line per terminal.
    UsbTerminals(EventLoop& loop, TerminalSet& terminals, int count, const std::string& product);
    ~UsbTerminals();
    UsbTerminals(const UsbTerminals&) = delete;
    UsbTerminals& operator=(const UsbTerminals&) = delete;

private:
    std::unique_ptr<test::UsbEmulator> emulator_;
};

} // namespace talvix::termsim
