#pragma once
// A simulated USB bus of CP210x bridges for engine tests and for talvix5 without real USB. Each
// device has a USB identity and, on its bulk side, a simulated terminal (src/sim): bytes written
// to an open device go to the terminal on the loop thread, and what the terminal sends waits in
// the device until it is read. The bus is its own DeviceWatch: plugging and unplugging report an
// arrival or a removal on the loop thread.
//
// The two library interfaces over this bus are SimUsbXpress and SimCp210xMfg. Devices are
// numbered in the order of their ports; a device's identification is
// "sim:<port>:<vid>:<pid>:<serial number>". An identity written through the manufacturing calls
// takes effect at the device's reset, which unplugs it and plugs it in again under the new
// identity in the same port. Faults for tests: opening refused with a given status, identity
// writes refused. All members are thread-safe.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/DeviceWatch.h"
#include "platform/EventLoop.h"
#include "platform/UsbStatus.h"

namespace talvix {

namespace sim {
class SimTerminal;
}

struct SimUsbIdentity {
    std::uint16_t vid = 0x10C4;
    std::uint16_t pid = 0xEA61;
    std::string product;
    std::string serialNumber;
    std::uint16_t release = 0x0100;
    std::uint8_t maxPower = 50; // units of 2 mA
    bool selfPowered = false;
    bool operator==(const SimUsbIdentity&) const = default;
};

// The serial side of a device as the last settings made it.
struct SimLineState {
    bool enabled = false;
    std::uint32_t baud = 0;
    std::uint16_t lineControl = 0;
    bool dtr = false;
    bool rts = false;
    bool xonXoff = false;
    int purges = 0;
};

class SimUsbBus final : public DeviceWatch {
public:
    explicit SimUsbBus(EventLoop& loop);
    ~SimUsbBus() override;
    SimUsbBus(const SimUsbBus&) = delete;
    SimUsbBus& operator=(const SimUsbBus&) = delete;

    // Plugs a device into the next free port; terminal may be null (a device that says nothing)
    // and must stay until the device is unplugged or the bus ends. Returns the port.
    int plugIn(const SimUsbIdentity& identity, sim::SimTerminal* terminal);
    void unplug(int port);
    bool present(int port) const;
    SimUsbIdentity identity(int port) const;
    SimLineState line(int port) const;
    std::string devicePath(int port) const;

    // Faults: SI_Open and CP210x_Open of the device fail with status (Success: they work again);
    // identity writes to the device fail.
    void setOpenRefused(int port, UsbStatus status);
    void setIdentityWritesRefused(int port, bool refused);

    std::unique_ptr<DeviceSubscription> subscribe(std::function<void(DeviceChange)> onChange) override;

private:
    friend class SimUsbXpress;
    friend class SimCp210xMfg;

    struct Device {
        int port = 0;
        SimUsbIdentity identity;
        std::optional<SimUsbIdentity> written; // identity writes waiting for the reset
        sim::SimTerminal* terminal = nullptr;
        UsbStatus openRefusal = usbstatus::Success;
        bool identityWritesRefused = false;
        bool xpressOpen = false; // the USBXpress side is opened by one handle at a time
        SimLineState line;
        std::string received; // sent by the terminal, not yet read
        std::function<void()> notify;
        std::uint64_t generation = 0; // which plugging a handle belongs to
    };
    struct Watcher;
    // A device as one plugging of it: once unplugged and plugged in again it is another.
    struct Plugging {
        int port = 0;
        std::uint64_t generation = 0;
    };

    // A library's view of the bus, used under mutex_: the numbering of its last count and its
    // open handles, each naming the plugging it saw.
    class DeviceTable {
    public:
        explicit DeviceTable(SimUsbBus& bus)
            : bus_(bus)
        { }
        // Numbers the present devices of vendor 0x10C4 with one of pids, in port order.
        std::uint32_t count(std::initializer_list<std::uint16_t> pids);
        // The device numbered so at the last count, if that plugging is still in, or null.
        Device* listed(std::uint32_t number);
        // A string of a listed device; DeviceNotFound when it is gone.
        UsbStatus listedString(std::uint32_t number, UsbDeviceString which, std::string& text);
        // A new handle for the listed device number.
        UsbHandle open(std::uint32_t number);
        // The device of an open handle, or null with InvalidHandle or DeviceGone in status.
        Device* opened(UsbHandle handle, UsbStatus& status);
        // The plugging an open handle names.
        Plugging pluggingOf(UsbHandle handle) const { return open_.at(handle); }
        bool close(UsbHandle handle) { return open_.erase(handle) > 0; }

    private:
        SimUsbBus& bus_;
        std::vector<Plugging> listed_;
        std::map<UsbHandle, Plugging> open_;
        UsbHandle nextHandle_ = 1;
    };

    // Under mutex_: the device in port, present, or null.
    Device* device(int port);
    const Device* device(int port) const;
    // Under mutex_: the device of that plugging while it is still in, or null.
    Device* device(const Plugging& plugging);
    void announce(DeviceChange change);
    void connectTerminal(sim::SimTerminal& terminal, int port, std::uint64_t generation);
    // The device is unplugged and plugged in again with its written identity.
    void resetDevice(int port);
    static std::string pathOf(const Device& device);

    EventLoop& loop_;
    mutable std::mutex mutex_;
    std::map<int, Device> devices_;
    std::uint64_t generations_ = 0;
    std::vector<std::shared_ptr<Watcher>> watchers_;
    // What a terminal holds of the bus checks it: a terminal may outlive the bus.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace talvix
