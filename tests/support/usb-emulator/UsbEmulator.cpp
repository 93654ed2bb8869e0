/*
 * Holds a umockdev test bed and the emulated CP210x chips plugged into it. plugIn puts a chip in
 * the lowest free port, connects it to an optional terminal and enumerates it. unplug and replug
 * remove the chip and enumerate it again without destroying it. Enumeration and removal happen
 * under one mutex, and each enumeration takes a fresh device address. The destructor removes every
 * chip still present before the test bed itself is released.
 */
#include "usb-emulator/UsbEmulator.h"

#include <umockdev.h>

#include <fstream>
#include <iterator>

namespace talvix::test {

struct UsbEmulator::Testbed {
    Testbed()
        : bed(umockdev_testbed_new())
    {
        // The root path is copied into a std::string so the GLib buffer can be freed at once.
        gchar* dir = umockdev_testbed_get_root_dir(bed);
        root = dir;
        g_free(dir);
    }
    ~Testbed() { g_object_unref(bed); }
    UMockdevTestbed* bed;
    std::string root;
};

UsbEmulator::UsbEmulator(EventLoop& loop)
    : loop_(loop)
    , testbed_(std::make_unique<Testbed>())
{ }

UsbEmulator::~UsbEmulator()
{
    for (auto& device : devices_)
        if (device->present())
            remove(*device);
    devices_.clear();
}

bool UsbEmulator::preloadActive()
{
    // The preload library shows up among this process's mapped files only when it was loaded.
    std::ifstream maps("/proc/self/maps");
    const std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    return mapped.find("libumockdev-preload") != std::string::npos;
}

std::string UsbEmulator::rootDir() const
{
    return testbed_->root;
}

EmulatedCp210x& UsbEmulator::plugIn(const Cp210xIdentity& identity, sim::SimTerminal* terminal)
{
    // Picks the lowest port that no chip holds, absent chips included; with ports 1 and 3 taken it
    // returns 2.
    int port = 1;
    for (bool taken = true; taken; ++port) {
        taken = false;
        for (const auto& device : devices_)
            taken = taken || device->port() == port;
        if (!taken)
            break;
    }
    // Chips are kept in a list of unique_ptr, so the reference returned stays valid while other
    // chips are added.
    devices_.push_back(std::unique_ptr<EmulatedCp210x>(new EmulatedCp210x(*this, loop_, port, identity)));
    EmulatedCp210x& device = *devices_.back();
    device.attach(terminal);
    enumerate(device);
    return device;
}

void UsbEmulator::unplug(EmulatedCp210x& device)
{
    if (device.present())
        remove(device);
}

void UsbEmulator::replug(EmulatedCp210x& device)
{
    unplug(device);
    enumerate(device);
}

void UsbEmulator::enumerate(EmulatedCp210x& device)
{
    std::lock_guard lock(mutex_);
    // Addresses start at 2 and only grow, so a replugged chip comes back under a new address.
    device.enumerate(testbed_->bed, testbed_->root, nextAddress_++);
}

void UsbEmulator::remove(EmulatedCp210x& device)
{
    std::lock_guard lock(mutex_);
    device.remove(testbed_->bed);
}

} // namespace talvix::test
