/*
 * Simulates a USB bus: devices sit on numbered ports, each with an identity, line state, received
 * bytes and an optional terminal that feeds them. Every plug-in gets a new generation number, and
 * handles and terminal callbacks carry it, so they stop working when their device is unplugged or
 * replaced. Changes are announced to subscribers through posts to the event loop. One mutex guards
 * the device map, the watchers and the DeviceTables that the device APIs keep on the bus.
 */
#include "platform/usb/SimUsbBus.h"

#include <algorithm>
#include <cstdio>

#include "sim/SimTerminal.h"

namespace talvix {

// Each subscription's handler, with a flag that its SimSubscription clears on destruction.
struct SimUsbBus::Watcher {
    std::function<void(DeviceChange)> onChange;
    bool active = true;
};

namespace {

class SimSubscription final : public DeviceSubscription {
public:
    explicit SimSubscription(std::shared_ptr<bool> watcherActive)
        : active_(std::move(watcherActive))
    { }
    // Clears the flag through a pointer that shares ownership of the Watcher, so this works even
    // after the bus has dropped it.
    ~SimSubscription() override { *active_ = false; }

private:
    std::shared_ptr<bool> active_;
};

} // namespace

SimUsbBus::SimUsbBus(EventLoop& loop)
    : loop_(loop)
{ }

SimUsbBus::~SimUsbBus()
{
    *alive_ = false;
}

int SimUsbBus::plugIn(const SimUsbIdentity& identity, sim::SimTerminal* terminal)
{
    // Takes the lowest free port: with ports 1 and 3 in use, the new device gets port 2.
    int port = 1;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(mutex_);
        while (devices_.count(port))
            ++port;
        Device& added = devices_[port];
        added.port = port;
        added.identity = identity;
        added.terminal = terminal;
        // Generations count up across all ports, so a device plugged into a reused port never
        // matches old handles.
        added.generation = generation = ++generations_;
    }
    if (terminal)
        connectTerminal(*terminal, port, generation);
    announce(DeviceChange::Arrival);
    return port;
}

void SimUsbBus::connectTerminal(sim::SimTerminal& terminal, int port, std::uint64_t generation)
{
    // The terminal may outlive the bus; the shared alive_ flag turns late sends into no-ops.
    terminal.setSend([this, alive = alive_, port, generation](const std::string& bytes) {
        if (!*alive)
            return;
        std::function<void()> notify;
        {
            std::lock_guard lock(mutex_);
            Device* target = device(port);
            // A chip that is not enabled passes nothing on.
            if (!target || target->generation != generation || !target->line.enabled)
                return;
            target->received += bytes;
            notify = target->notify;
        }
        // The notifier runs outside the lock, so it may call back into the bus.
        if (notify)
            notify();
    });
}

void SimUsbBus::unplug(int port)
{
    std::function<void()> notify;
    sim::SimTerminal* terminal = nullptr;
    {
        std::lock_guard lock(mutex_);
        const auto it = devices_.find(port);
        if (it == devices_.end())
            return;
        notify = it->second.notify;
        terminal = it->second.terminal;
        devices_.erase(it);
    }
    // The terminal is told first, then the reader is woken so a waiting read sees the loss, and
    // the subscribers are told last.
    if (terminal)
        terminal->lineLost();
    if (notify)
        notify();
    announce(DeviceChange::RemoveComplete);
}

void SimUsbBus::resetDevice(int port)
{
    SimUsbIdentity identity;
    sim::SimTerminal* terminal = nullptr;
    {
        std::lock_guard lock(mutex_);
        Device* reset = device(port);
        if (!reset)
            return;
        // A device whose identity stays the same comes back as it was, without enumerating anew.
        if (!reset->written || *reset->written == reset->identity) {
            reset->written.reset();
            return;
        }
        identity = *reset->written;
        terminal = reset->terminal;
    }
    // The lock is released between the steps. The device comes back with a new generation, which
    // ends every handle, and at the lowest free port, which may be lower than before.
    unplug(port);
    plugIn(identity, terminal);
}

bool SimUsbBus::present(int port) const
{
    std::lock_guard lock(mutex_);
    return device(port) != nullptr;
}

SimUsbIdentity SimUsbBus::identity(int port) const
{
    std::lock_guard lock(mutex_);
    const Device* found = device(port);
    return found ? found->identity : SimUsbIdentity {};
}

SimLineState SimUsbBus::line(int port) const
{
    std::lock_guard lock(mutex_);
    const Device* found = device(port);
    return found ? found->line : SimLineState {};
}

std::string SimUsbBus::devicePath(int port) const
{
    std::lock_guard lock(mutex_);
    const Device* found = device(port);
    return found ? pathOf(*found) : std::string();
}

void SimUsbBus::setOpenRefused(int port, UsbStatus status)
{
    std::lock_guard lock(mutex_);
    if (Device* found = device(port))
        found->openRefusal = status;
}

void SimUsbBus::setIdentityWritesRefused(int port, bool refused)
{
    std::lock_guard lock(mutex_);
    if (Device* found = device(port))
        found->identityWritesRefused = refused;
}

std::unique_ptr<DeviceSubscription> SimUsbBus::subscribe(std::function<void(DeviceChange)> onChange)
{
    // The active pointer is an aliasing shared_ptr: it points at the flag but keeps the whole
    // Watcher alive.
    auto watcher = std::make_shared<Watcher>(Watcher { std::move(onChange), true });
    auto active = std::shared_ptr<bool>(watcher, &watcher->active);
    std::lock_guard lock(mutex_);
    watchers_.push_back(std::move(watcher));
    return std::make_unique<SimSubscription>(std::move(active));
}

void SimUsbBus::announce(DeviceChange change)
{
    std::vector<std::shared_ptr<Watcher>> watchers;
    {
        std::lock_guard lock(mutex_);
        // Watchers whose subscriptions ended are dropped here, the only place the list is pruned.
        std::erase_if(watchers_, [](const auto& watcher) { return !watcher->active; });
        watchers = watchers_;
    }
    for (auto& watcher : watchers)
        loop_.post([watcher, change] {
            if (watcher->active)
                watcher->onChange(change);
        });
}

SimUsbBus::Device* SimUsbBus::device(int port)
{
    const auto it = devices_.find(port);
    return it == devices_.end() ? nullptr : &it->second;
}

const SimUsbBus::Device* SimUsbBus::device(int port) const
{
    const auto it = devices_.find(port);
    return it == devices_.end() ? nullptr : &it->second;
}

// Null when the port is empty or holds a later plug-in than the one recorded.
SimUsbBus::Device* SimUsbBus::device(const Plugging& plugging)
{
    Device* found = device(plugging.port);
    return found && found->generation == plugging.generation ? found : nullptr;
}

std::uint32_t SimUsbBus::DeviceTable::count(std::initializer_list<std::uint16_t> pids)
{
    listed_.clear();
    for (const auto& [port, present] : bus_.devices_)
        if (present.identity.vid == 0x10C4 && std::find(pids.begin(), pids.end(), present.identity.pid) != pids.end())
            listed_.push_back({ port, present.generation });
    return static_cast<std::uint32_t>(listed_.size());
}

SimUsbBus::Device* SimUsbBus::DeviceTable::listed(std::uint32_t number)
{
    // Null for a number past the listing, or for a listed device that has since left or been
    // replaced.
    return number < listed_.size() ? bus_.device(listed_[number]) : nullptr;
}

UsbStatus SimUsbBus::DeviceTable::listedString(std::uint32_t number, UsbDeviceString which, std::string& text)
{
    const Device* device = listed(number);
    if (!device)
        return usbstatus::DeviceNotFound;
    switch (which) {
    case UsbDeviceString::SerialNumber:
        text = device->identity.serialNumber;
        return usbstatus::Success;
    case UsbDeviceString::Description:
        text = device->identity.product;
        return usbstatus::Success;
    case UsbDeviceString::DevicePath:
        text = pathOf(*device);
        return usbstatus::Success;
    }
    // Reached only for a value that matches none of the cases.
    return usbstatus::InvalidParameter;
}

UsbHandle SimUsbBus::DeviceTable::open(std::uint32_t number)
{
    const UsbHandle handle = nextHandle_++;
    // at() throws for a number outside the listing, so callers check listed() first.
    open_.emplace(handle, listed_.at(number));
    return handle;
}

SimUsbBus::Device* SimUsbBus::DeviceTable::opened(UsbHandle handle, UsbStatus& status)
{
    const auto it = open_.find(handle);
    if (it == open_.end()) {
        status = usbstatus::InvalidHandle;
        return nullptr;
    }
    Device* device = bus_.device(it->second);
    // Handles are not removed when a device leaves; they answer DeviceGone until closed.
    status = device ? usbstatus::Success : usbstatus::DeviceGone;
    return device;
}

std::string SimUsbBus::pathOf(const Device& listed)
{
    char ids[16];
    std::snprintf(ids, sizeof ids, "%04x:%04x", listed.identity.vid, listed.identity.pid);
    // Port 2, vendor 0x10C4, product 0xEA60 and serial "0001" give "sim:2:10c4:ea60:0001". The
    // serial is part of the path, so writing a new serial and resetting changes it.
    return "sim:" + std::to_string(listed.port) + ":" + ids + ":" + listed.identity.serialNumber;
}

} // namespace talvix
