/*
 * Puts simulated terminals behind emulated USB bridges. Before anything else is made, a helper
 * starts the process again under umockdev's preload library when --usb is asked for. The
 * UsbTerminals constructor then makes one terminal per bridge through the shared TerminalSet and
 * plugs it into the emulator it owns, so the bridges go away with that object.
 */
#include "UsbTerminals.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "sim/SimTerminal.h"
#include "usb-emulator/UsbEmulator.h"

namespace talvix::termsim {

void runUnderUmockdevWhenAskedForUsb(int argc, char* argv[])
{
    bool usb = false;
    for (int i = 1; i < argc; ++i)
        usb = usb || std::strcmp(argv[i], "--usb") == 0 || std::strncmp(argv[i], "--usb=", 6) == 0;
    if (!usb || test::UsbEmulator::preloadActive())
        return;
    const char* preload = std::getenv("LD_PRELOAD");
    // The umockdev library is put first, and any LD_PRELOAD already set is kept after a colon.
    const std::string libraries = std::string("libumockdev-preload.so.0") + (preload ? std::string(":") + preload : "");
    ::setenv("LD_PRELOAD", libraries.c_str(), 1);
    ::execv("/proc/self/exe", argv);
    // Without the library the tool goes on; plugging is then seen only by listing the devices.
    std::perror("talvix5-termsim: cannot run again under umockdev's preload library");
}

UsbTerminals::UsbTerminals(EventLoop& loop, TerminalSet& terminals, int count, const std::string& product)
    : emulator_(std::make_unique<test::UsbEmulator>(loop))
{
    printLine("usb testbed UMOCKDEV_DIR=" + emulator_->rootDir());
    for (int i = 0; i < count; ++i) {
        sim::SimTerminal& terminal = terminals.create("usb 1-" + std::to_string(i + 1));
        test::Cp210xIdentity identity;
        identity.product = product;
        identity.serialNumber = terminal.config().serialNumber;
        // The bridge reports the terminal's own serial number.
        const test::EmulatedCp210x& bridge = emulator_->plugIn(identity, &terminal);
        printLine(terminals.prefix(terminal) + " plugged in as usb:1-" + std::to_string(bridge.port())
            + ":10c4:ea61:" + identity.serialNumber);
    }
}

UsbTerminals::~UsbTerminals() = default;

} // namespace talvix::termsim
