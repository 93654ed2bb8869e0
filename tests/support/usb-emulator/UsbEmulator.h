#pragma once
// A umockdev test bed holding emulated CP210x bridges on bus 1 (EmulatedCp210x). Creating it
// sets UMOCKDEV_DIR, so libusb in this process (run under umockdev-wrapper) and in children
// started afterwards sees only these devices; destroying it removes them and the test bed.
//
// Devices are plugged into ports 1, 2, ... ("1-<port>" in sysfs) and announced with a hotplug
// "add"; unplugging announces "remove" first, as the kernel does. A device reset after identity
// writes is carried out on the loop thread: the device leaves and comes back under its new
// identity. Plug, unplug and the destructor belong to the loop thread. One emulator per process
// at a time; a libusb context must be created after it and ended before it.

#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "platform/EventLoop.h"
#include "usb-emulator/EmulatedCp210x.h"

namespace talvix::test {

class UsbEmulator {
public:
    explicit UsbEmulator(EventLoop& loop);
    ~UsbEmulator();
    UsbEmulator(const UsbEmulator&) = delete;
    UsbEmulator& operator=(const UsbEmulator&) = delete;

    // True when this process runs with umockdev's preload library, which libusb needs to see
    // the emulated devices.
    static bool preloadActive();
    // The test bed's folder (the value of UMOCKDEV_DIR for children).
    std::string rootDir() const;

    // A chip in the next free port, enumerated at once.
    EmulatedCp210x& plugIn(const Cp210xIdentity& identity, sim::SimTerminal* terminal = nullptr);
    // Unplugs the chip; it stays valid (and absent) until plugged in again with replug().
    void unplug(EmulatedCp210x& device);
    void replug(EmulatedCp210x& device);

private:
    friend class EmulatedCp210x;
    struct Testbed;

    // Enumerates the device's present identity under a new device address.
    void enumerate(EmulatedCp210x& device);
    void remove(EmulatedCp210x& device);

    EventLoop& loop_;
    std::unique_ptr<Testbed> testbed_;
    std::mutex mutex_;
    int nextAddress_ = 2;
    std::list<std::unique_ptr<EmulatedCp210x>> devices_;
};

} // namespace talvix::test
