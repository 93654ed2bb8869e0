/*
 * Implements the USBXpress calls over the simulated bus: each call takes the bus mutex, finds its
 * device through this instance's DeviceTable and reads or changes that device's state. Device
 * numbers come from the last SI_GetNumDevices, so it must run before SI_GetProductString or
 * SI_Open. Each handle remembers the plugging it opened, so a device that is unplugged and plugged
 * in again makes the handle report it gone. Writes reach the terminal later, on the loop thread,
 * while reads take the device's received bytes without waiting.
 */
#include "platform/usb/SimUsbXpress.h"

#include "sim/SimTerminal.h"

namespace talvix {

namespace {
// Only devices with this product id under vendor 0x10C4 are counted by this interface.
constexpr std::uint16_t UsbXpressPid = 0xEA61;
}

SimUsbXpress::SimUsbXpress(SimUsbBus& bus)
    : bus_(bus)
{ }

UsbStatus SimUsbXpress::SI_GetNumDevices(std::uint32_t& NumDevices)
{
    std::lock_guard lock(bus_.mutex_);
    NumDevices = devices_.count({ UsbXpressPid });
    return usbstatus::Success;
}

UsbStatus SimUsbXpress::SI_GetProductString(std::uint32_t DeviceNum, std::string& DeviceString, UsbDeviceString Options)
{
    std::lock_guard lock(bus_.mutex_);
    return devices_.listedString(DeviceNum, Options, DeviceString);
}

UsbStatus SimUsbXpress::SI_Open(std::uint32_t DeviceNum, UsbHandle& Handle)
{
    std::lock_guard lock(bus_.mutex_);
    Handle = 0;
    SimUsbBus::Device* device = devices_.listed(DeviceNum);
    // The checks run in this order: unknown number, then a test refusal, then a second open. A
    // refused device therefore reports the refusal even when it is already open.
    if (!device)
        return usbstatus::DeviceNotFound;
    if (device->openRefusal != usbstatus::Success)
        return device->openRefusal;
    if (device->xpressOpen)
        return usbstatus::Busy;
    device->xpressOpen = true;
    device->line.enabled = true;
    device->line.dtr = device->line.rts = true;
    // Bytes the terminal sent before this open are dropped, so a read sees only what follows it.
    device->received.clear();
    Handle = devices_.open(DeviceNum);
    return usbstatus::Success;
}

UsbStatus SimUsbXpress::SI_Close(UsbHandle Handle)
{
    std::lock_guard lock(bus_.mutex_);
    UsbStatus status;
    if (SimUsbBus::Device* device = devices_.opened(Handle, status)) {
        device->xpressOpen = false;
        device->line.enabled = false;
        // Dropping the notifier stops arrival callbacks for a closed handle. The handle is erased
        // even when its device is gone, so closing after an unplug still returns Success.
        device->notify = {};
    }
    return devices_.close(Handle) ? usbstatus::Success : usbstatus::InvalidHandle;
}

UsbStatus SimUsbXpress::SI_Read(
    UsbHandle Handle, std::string& Buffer, std::uint32_t BytesToRead, std::uint32_t& BytesReturned)
{
    std::lock_guard lock(bus_.mutex_);
    BytesReturned = 0;
    Buffer.clear();
    UsbStatus status;
    SimUsbBus::Device* device = devices_.opened(Handle, status);
    if (!device)
        return status;
    if (device->received.empty())
        return usbstatus::TimedOut;
    // Example: with "ABCDE" received and BytesToRead 3, Buffer gets "ABC", "DE" stays queued and
    // BytesReturned is 3.
    Buffer = device->received.substr(0, BytesToRead);
    device->received.erase(0, Buffer.size());
    BytesReturned = static_cast<std::uint32_t>(Buffer.size());
    return usbstatus::Success;
}

UsbStatus SimUsbXpress::SI_Write(UsbHandle Handle, std::string_view Buffer, std::uint32_t& BytesWritten)
{
    BytesWritten = 0;
    SimUsbBus::Plugging target;
    {
        std::lock_guard lock(bus_.mutex_);
        UsbStatus status;
        if (!devices_.opened(Handle, status))
            return status;
        // An invalid or unplugged handle is reported before the test write failure.
        if (writeFailure_ != usbstatus::Success)
            return writeFailure_;
        // Only the plugging is kept. The device is looked up again when the posted task runs, and
        // bytes for a device unplugged in the meantime are dropped.
        target = devices_.pluggingOf(Handle);
    }
    // The terminal lives on the loop thread; it gets the bytes there, if its device is still in.
    bus_.loop_.post([bus = &bus_, target, bytes = std::string(Buffer)] {
        sim::SimTerminal* terminal = nullptr;
        {
            std::lock_guard lock(bus->mutex_);
            if (const SimUsbBus::Device* device = bus->device(target))
                terminal = device->terminal;
        }
        // onBytes runs after the lock is released, so the terminal may call back into the bus
        // without taking mutex_ twice.
        if (terminal)
            terminal->onBytes(bytes);
    });
    // The whole buffer counts as written at once, before the terminal has received it.
    BytesWritten = static_cast<std::uint32_t>(Buffer.size());
    return usbstatus::Success;
}

UsbStatus SimUsbXpress::SI_FlushBuffers(UsbHandle Handle, bool, bool FlushReceive)
{
    std::lock_guard lock(bus_.mutex_);
    UsbStatus status;
    SimUsbBus::Device* device = devices_.opened(Handle, status);
    if (!device)
        return status;
    // Every flush is counted for tests, whatever the flags. FlushTransmit is ignored because
    // writes are never queued here.
    ++device->line.purges;
    if (FlushReceive)
        device->received.clear();
    return usbstatus::Success;
}

UsbStatus SimUsbXpress::SI_SetTimeouts(std::uint32_t, std::uint32_t)
{
    // Timeouts have no effect, since no call here waits.
    return usbstatus::Success;
}

UsbStatus SimUsbXpress::SI_CheckRXQueue(UsbHandle Handle, std::uint32_t& NumBytesInQueue, std::uint32_t& QueueStatus)
{
    std::lock_guard lock(bus_.mutex_);
    // The outputs are zeroed first, so a failed call leaves a count of 0 and an empty queue.
    NumBytesInQueue = 0;
    QueueStatus = usbqueue::Empty;
    UsbStatus status;
    SimUsbBus::Device* device = devices_.opened(Handle, status);
    if (!device)
        return status;
    NumBytesInQueue = static_cast<std::uint32_t>(device->received.size());
    QueueStatus = NumBytesInQueue > 0 ? usbqueue::HasData : usbqueue::Empty;
    return usbstatus::Success;
}

UsbStatus SimUsbXpress::SI_SetBaudRate(UsbHandle Handle, std::uint32_t BaudRate)
{
    std::lock_guard lock(bus_.mutex_);
    UsbStatus status;
    if (SimUsbBus::Device* device = devices_.opened(Handle, status))
        device->line.baud = BaudRate;
    return status;
}

UsbStatus SimUsbXpress::SI_SetLineControl(UsbHandle Handle, std::uint16_t LineControl)
{
    std::lock_guard lock(bus_.mutex_);
    UsbStatus status;
    if (SimUsbBus::Device* device = devices_.opened(Handle, status))
        device->line.lineControl = LineControl;
    return status;
}

UsbStatus SimUsbXpress::SI_SetFlowControl(UsbHandle Handle, UsbLineMode, UsbLineMode RTS_MaskCode,
    UsbLineMode DTR_MaskCode, UsbLineMode, UsbLineMode, bool FlowXonXoff)
{
    std::lock_guard lock(bus_.mutex_);
    UsbStatus status;
    if (SimUsbBus::Device* device = devices_.opened(Handle, status)) {
        // Only the RTS and DTR modes and XON/XOFF are recorded: HeldActive gives true, any other
        // mode false.
        device->line.rts = RTS_MaskCode == UsbLineMode::HeldActive;
        device->line.dtr = DTR_MaskCode == UsbLineMode::HeldActive;
        device->line.xonXoff = FlowXonXoff;
    }
    return status;
}

void SimUsbXpress::setArrivalNotifier(UsbHandle Handle, std::function<void()> notify)
{
    std::lock_guard lock(bus_.mutex_);
    UsbStatus status;
    // A bad or stale handle is ignored without a status; the notifier lasts until SI_Close clears
    // it.
    if (SimUsbBus::Device* device = devices_.opened(Handle, status))
        device->notify = std::move(notify);
}

} // namespace talvix
