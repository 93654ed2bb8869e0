/*
 * Implements the USBXpress calls on libusb for CP210x bridges. Device listing goes through a
 * Cp210xDeviceList refreshed from the shared LibusbSession; opening wraps the libusb handle in an
 * OpenDevice, which holds a BulkReceiver and BulkSender, and files it in a map under a handle
 * number. Later calls look the handle up, keep the OpenDevice alive through a shared_ptr and take
 * its shared I/O lock. Closing waits for that lock exclusively and tears the device down. mutex_
 * guards the listing, the map and the handle counter, but it is never held across transfers.
 */
#include "platform/usb/LibusbUsbXpress.h"

#include <shared_mutex>

#include "platform/usb/BulkReceiver.h"
#include "platform/usb/BulkSender.h"
#include "platform/usb/Cp210xProtocol.h"
#include "platform/usb/LibusbStatus.h"

namespace talvix {

namespace {
// Bounds each control transfer, and also how long finish() lets the sender drain.
constexpr unsigned ControlTimeoutMs = 1000;
} // namespace

// An open device: its handle and receiver. I/O holds the lock shared, closing holds it alone, so
// the handle is never closed under a write still running on another thread.
class LibusbUsbXpress::OpenDevice {
public:
    // The receiver reads from the bulk IN endpoint and the sender writes to the bulk OUT endpoint
    // of the same handle; neither starts until start() runs.
    explicit OpenDevice(libusb_device_handle* opened)
        : handle(opened)
        , receiver(opened, cp210x::BulkIn)
        , sender(opened, cp210x::BulkOut)
    { }

    // Enables the chip for talking: interface claimed (the kernel driver detached), UART on,
    // modem lines active, both directions purged, reception running.
    int start()
    {
        // With auto-detach on, claiming takes the interface from the kernel driver, and libusb
        // reattaches that driver when the interface is released in finish().
        libusb_set_auto_detach_kernel_driver(handle, 1);
        int result = libusb_claim_interface(handle, cp210x::Interface);
        if (result != 0)
            return result;
        // Set before the control requests run, so that finish() still releases the interface when
        // one of them fails.
        claimed = true;
        // The order matters: the UART is enabled first, then DTR and RTS are driven active (each
        // value bit paired with its write-mask bit), then both FIFOs are purged so no stale bytes
        // reach the receiver.
        for (const auto& [request, value] : { std::pair { cp210x::IFC_ENABLE, std::uint16_t { 1 } },
                 { cp210x::SET_MHS,
                     std::uint16_t { cp210x::MhsDtr | cp210x::MhsRts | cp210x::MhsWriteDtr | cp210x::MhsWriteRts } },
                 { cp210x::PURGE, std::uint16_t { cp210x::PurgeTransmit | cp210x::PurgeReceive } } }) {
            // A negative result is a libusb error; zero or more is the number of bytes moved,
            // which counts as success.
            result = control(request, value, nullptr, 0);
            if (result < 0)
                return result;
        }
        result = receiver.start();
        // Tells finish() whether there is a receiver to stop.
        started = result == 0;
        return result;
    }

    // Closes the device, whatever state start() left it in. The exclusive lock waits for every
    // running write and control request. Disabling the chip and releasing the interface are
    // skipped once the receiver has seen the device go, because a vanished device cannot answer.
    void finish()
    {
        std::unique_lock exclusive(io);
        sender.stop(std::chrono::milliseconds(ControlTimeoutMs));
        if (started)
            receiver.stop();
        if (claimed && !receiver.lost()) {
            control(cp210x::IFC_ENABLE, 0, nullptr, 0);
            libusb_release_interface(handle, cp210x::Interface);
        }
        libusb_close(handle);
    }

    int control(std::uint8_t request, std::uint16_t value, unsigned char* data, std::uint16_t length)
    {
        return libusb_control_transfer(
            handle, cp210x::InterfaceOut, request, value, cp210x::Interface, data, length, ControlTimeoutMs);
    }

    // The public form of control(): it holds the I/O lock shared so finish() cannot close the
    // handle mid-transfer, and it turns any non-negative byte count into Success.
    UsbStatus controlStatus(
        std::uint8_t request, std::uint16_t value, unsigned char* data = nullptr, std::uint16_t length = 0)
    {
        std::shared_lock shared(io);
        const int result = control(request, value, data, length);
        return result < 0 ? statusOfLibusb(result) : usbstatus::Success;
    }

    libusb_device_handle* handle;
    BulkReceiver receiver;
    BulkSender sender;
    std::shared_mutex io;
    bool claimed = false;
    bool started = false;
};

LibusbUsbXpress::LibusbUsbXpress(std::shared_ptr<LibusbSession> session)
    : session_(std::move(session))
{ }

// Tears down every device still open. No lock is taken, so no other call may run once destruction
// starts.
LibusbUsbXpress::~LibusbUsbXpress()
{
    for (auto& [handle, device] : open_)
        device->finish();
}

// Returns a shared_ptr so the device outlives a concurrent SI_Close that erases it from the map;
// that close then blocks in finish() until this caller's I/O ends.
std::shared_ptr<LibusbUsbXpress::OpenDevice> LibusbUsbXpress::find(UsbHandle Handle)
{
    std::lock_guard lock(mutex_);
    const auto it = open_.find(Handle);
    return it == open_.end() ? nullptr : it->second;
}

// Rebuilds the listing of UsbXpress-mode bridges. The DeviceNum passed to later calls indexes this
// snapshot.
UsbStatus LibusbUsbXpress::SI_GetNumDevices(std::uint32_t& NumDevices)
{
    std::lock_guard lock(mutex_);
    return devices_.refresh(*session_, { cp210x::UsbXpressPid }, NumDevices);
}

UsbStatus LibusbUsbXpress::SI_GetProductString(
    std::uint32_t DeviceNum, std::string& DeviceString, UsbDeviceString Options)
{
    std::lock_guard lock(mutex_);
    return devices_.text(DeviceNum, Options, DeviceString);
}

// Only libusb_open runs under mutex_. The control requests in start() can each take up to
// ControlTimeoutMs, so they run outside it and do not stall other handles.
UsbStatus LibusbUsbXpress::SI_Open(std::uint32_t DeviceNum, UsbHandle& Handle)
{
    Handle = 0;
    libusb_device_handle* raw = nullptr;
    {
        std::lock_guard lock(mutex_);
        const Cp210xListing* listing = devices_.at(DeviceNum);
        if (!listing)
            return usbstatus::DeviceNotFound;
        const int result = libusb_open(listing->device, &raw);
        if (result != 0)
            return statusOfLibusb(result);
    }
    auto device = std::make_shared<OpenDevice>(raw);
    const int result = device->start();
    if (result != 0) {
        // Releases whatever start() managed to set up and closes the libusb handle, so a failed
        // open leaks nothing.
        device->finish();
        return statusOfLibusb(result);
    }
    std::lock_guard lock(mutex_);
    // Numbers begin at 1 and are never reused, so 0, which Handle is set to on every failure,
    // never names an open device.
    Handle = nextHandle_++;
    open_.emplace(Handle, std::move(device));
    return usbstatus::Success;
}

UsbStatus LibusbUsbXpress::SI_Close(UsbHandle Handle)
{
    std::shared_ptr<OpenDevice> device;
    {
        std::lock_guard lock(mutex_);
        const auto it = open_.find(Handle);
        if (it == open_.end())
            return usbstatus::InvalidHandle;
        device = std::move(it->second);
        open_.erase(it);
    }
    device->finish();
    return usbstatus::Success;
}

UsbStatus LibusbUsbXpress::SI_Read(
    UsbHandle Handle, std::string& Buffer, std::uint32_t BytesToRead, std::uint32_t& BytesReturned)
{
    BytesReturned = 0;
    Buffer.clear();
    const auto device = find(Handle);
    if (!device)
        return usbstatus::InvalidHandle;
    // Answers from bytes the receiver already holds, or waits up to the read time-out for some to
    // arrive. If none come because the device is gone, the caller gets DeviceGone; otherwise
    // TimedOut.
    if (!device->receiver.waitForBytes(std::chrono::milliseconds(readTimeout_.load())))
        return device->receiver.lost() ? usbstatus::DeviceGone : usbstatus::TimedOut;
    // BytesReturned is the size of what take() hands back, which is limited by BytesToRead.
    Buffer = device->receiver.take(BytesToRead);
    BytesReturned = static_cast<std::uint32_t>(Buffer.size());
    return usbstatus::Success;
}

UsbStatus LibusbUsbXpress::SI_Write(UsbHandle Handle, std::string_view Buffer, std::uint32_t& BytesWritten)
{
    BytesWritten = 0;
    const auto device = find(Handle);
    if (!device)
        return usbstatus::InvalidHandle;
    if (Buffer.empty())
        return usbstatus::Success;
    // Holding the lock shared keeps finish() from closing the handle while this transfer is in
    // flight.
    std::shared_lock shared(device->io);
    // libusb takes a mutable buffer, so the caller's read-only view is copied first.
    std::string data(Buffer);
    int transferred = 0;
    const int result
        = libusb_bulk_transfer(device->handle, cp210x::BulkOut, reinterpret_cast<unsigned char*>(data.data()),
            static_cast<int>(data.size()), &transferred, writeTimeout_.load());
    BytesWritten = static_cast<std::uint32_t>(transferred);
    // When the time-out cuts a transfer short after some bytes went out, the call counts as a
    // success: BytesWritten reports the partial count, and the caller sends the rest.
    if (result == LIBUSB_ERROR_TIMEOUT && transferred > 0)
        return usbstatus::Success;
    return statusOfLibusb(result);
}

UsbStatus LibusbUsbXpress::SI_FlushBuffers(UsbHandle Handle, bool FlushTransmit, bool FlushReceive)
{
    const auto device = find(Handle);
    if (!device)
        return usbstatus::InvalidHandle;
    const std::uint16_t purge = (FlushTransmit ? cp210x::PurgeTransmit : 0) | (FlushReceive ? cp210x::PurgeReceive : 0);
    if (purge == 0)
        return usbstatus::Success;
    // Queued outgoing transfers are cancelled before the chip purges its transmit FIFO, so nothing
    // already queued is sent after the flush.
    if (FlushTransmit)
        device->sender.cancel();
    const UsbStatus status = device->controlStatus(cp210x::PURGE, purge);
    // The local queue is cleared after the purge, so bytes that reached the receiver while the
    // request ran are dropped as well.
    if (FlushReceive)
        device->receiver.clear();
    return status;
}

UsbStatus LibusbUsbXpress::SI_SetTimeouts(std::uint32_t ReadTimeout, std::uint32_t WriteTimeout)
{
    // These apply to every handle and are read atomically by each later transfer; a call already
    // waiting keeps the value it started with.
    readTimeout_ = ReadTimeout;
    writeTimeout_ = WriteTimeout;
    return usbstatus::Success;
}

UsbStatus LibusbUsbXpress::SI_CheckRXQueue(UsbHandle Handle, std::uint32_t& NumBytesInQueue, std::uint32_t& QueueStatus)
{
    NumBytesInQueue = 0;
    QueueStatus = usbqueue::Empty;
    const auto device = find(Handle);
    if (!device)
        return usbstatus::InvalidHandle;
    NumBytesInQueue = static_cast<std::uint32_t>(device->receiver.waiting());
    // DeviceGone is reported only after the queue is empty, so bytes received before the loss can
    // still be read.
    if (NumBytesInQueue == 0 && device->receiver.lost())
        return usbstatus::DeviceGone;
    // An overrun takes precedence over HasData, and taking it clears the flag, so it is reported
    // once.
    if (device->receiver.takeOverrun())
        QueueStatus = usbqueue::Overrun;
    else if (NumBytesInQueue > 0)
        QueueStatus = usbqueue::HasData;
    return usbstatus::Success;
}

UsbStatus LibusbUsbXpress::SI_SetBaudRate(UsbHandle Handle, std::uint32_t BaudRate)
{
    const auto device = find(Handle);
    if (!device)
        return usbstatus::InvalidHandle;
    // The rate goes to the chip as four bytes, least significant first: 115200 (0x0001C200) is
    // sent as 00 C2 01 00.
    unsigned char rate[4] = { static_cast<unsigned char>(BaudRate), static_cast<unsigned char>(BaudRate >> 8),
        static_cast<unsigned char>(BaudRate >> 16), static_cast<unsigned char>(BaudRate >> 24) };
    return device->controlStatus(cp210x::SET_BAUDRATE, 0, rate, sizeof rate);
}

UsbStatus LibusbUsbXpress::SI_SetLineControl(UsbHandle Handle, std::uint16_t LineControl)
{
    const auto device = find(Handle);
    if (!device)
        return usbstatus::InvalidHandle;
    // The chip takes the same coding as the library.
    return device->controlStatus(cp210x::SET_LINE_CTL, LineControl);
}

UsbStatus LibusbUsbXpress::SI_SetFlowControl(UsbHandle Handle, UsbLineMode CTS_MaskCode, UsbLineMode RTS_MaskCode,
    UsbLineMode DTR_MaskCode, UsbLineMode DSR_MaskCode, UsbLineMode DCD_MaskCode, bool FlowXonXoff)
{
    const auto device = find(Handle);
    if (!device)
        return usbstatus::InvalidHandle;
    // Accepts CTS, DSR and DCD only as status inputs or handshakes; a handshake also sets that
    // line's bit in the control word.
    const auto input = [](UsbLineMode mode, std::uint32_t handshake, std::uint32_t& bits) {
        if (mode == UsbLineMode::Handshake)
            bits |= handshake;
        return mode == UsbLineMode::StatusInput || mode == UsbLineMode::Handshake;
    };
    // Output line codes: 1 for held active, 2 for handshake, 0 otherwise.
    const auto output = [](UsbLineMode mode) -> std::uint32_t {
        return mode == UsbLineMode::HeldActive ? 1 : mode == UsbLineMode::Handshake ? 2 : 0;
    };
    // DTR's output code fills the low bits of the control word. For example, DTR held active with
    // CTS as a handshake gives 1 | FlowCtsHandshake.
    std::uint32_t handshake = output(DTR_MaskCode);
    // The || chain stops at the first rejected line, so the bits added so far do not matter on the
    // error path.
    if (!input(CTS_MaskCode, cp210x::FlowCtsHandshake, handshake)
        || !input(DSR_MaskCode, cp210x::FlowDsrHandshake, handshake)
        || !input(DCD_MaskCode, cp210x::FlowDcdHandshake, handshake) || RTS_MaskCode == UsbLineMode::StatusInput
        || DTR_MaskCode == UsbLineMode::StatusInput)
        return usbstatus::InvalidParameter;
    // RTS's output code goes to its own field of the second word, together with both Xon/Xoff bits
    // when software flow control is asked for.
    const std::uint32_t replace = output(RTS_MaskCode) << cp210x::FlowRtsShift
        | (FlowXonXoff ? cp210x::FlowAutoTransmit | cp210x::FlowAutoReceive : 0);
    // The control word fills bytes 0 to 3 and the second word bytes 4 to 7, both least significant
    // first; any bytes past 8 stay zero.
    unsigned char flow[cp210x::FlowLength] {};
    for (int i = 0; i < 4; ++i) {
        flow[i] = static_cast<unsigned char>(handshake >> (8 * i));
        flow[4 + i] = static_cast<unsigned char>(replace >> (8 * i));
    }
    UsbStatus status = device->controlStatus(cp210x::SET_FLOW, 0, flow, sizeof flow);
    if (status != usbstatus::Success)
        return status;
    // Lines held at a fixed level are set at once, as the chip keeps them from now on.
    std::uint16_t mhs = 0;
    if (DTR_MaskCode != UsbLineMode::Handshake)
        mhs |= cp210x::MhsWriteDtr | (DTR_MaskCode == UsbLineMode::HeldActive ? cp210x::MhsDtr : 0);
    if (RTS_MaskCode != UsbLineMode::Handshake)
        mhs |= cp210x::MhsWriteRts | (RTS_MaskCode == UsbLineMode::HeldActive ? cp210x::MhsRts : 0);
    // When both DTR and RTS are handshakes the chip drives them itself, mhs stays 0, and no second
    // request is sent.
    return mhs == 0 ? status : device->controlStatus(cp210x::SET_MHS, mhs);
}

// Unknown handles are ignored; the notifier belongs to that device's receiver and ends with it.
void LibusbUsbXpress::setArrivalNotifier(UsbHandle Handle, std::function<void()> notify)
{
    if (const auto device = find(Handle))
        device->receiver.setNotifier(std::move(notify));
}

} // namespace talvix
