/*
 * Implements the USB port: open() finds the device, configures it and then builds the hand-off,
 * send and receive threads, and close() tears these down in a fixed order before closing the
 * handle. Line settings are stored and applied at once only while the port is open, and open()
 * applies whatever was stored before it. The receive buffer and the XModem engine live in shared_
 * and are touched only under its lock. The library's arrival notifier reaches the receive thread
 * only through a shared ArrivalWaker, which close() detaches.
 */
#include "port/tUSBxp.h"

#include <mutex>

#include "platform/usb/UsbPermission.h"

namespace talvix {

// Lets the library's notifier, which may run on any thread at any time, wake the receive thread
// only while it exists.
struct tUSBxp::ArrivalWaker {
    std::mutex mutex;
    TRcvThread* thread = nullptr;
    void wake()
    {
        std::lock_guard lock(mutex);
        if (thread)
            thread->wake();
    }
    // Taking the mutex makes a wake() already running finish before this returns, so the receive
    // thread can be destroyed once detach is done.
    void detach()
    {
        std::lock_guard lock(mutex);
        thread = nullptr;
    }
};

tUSBxp::tUSBxp(EventLoop& loop, UsbXpressApi& library, PortWorkers& workers, std::string USBId)
    : loop_(loop)
    , library_(library)
    , workers_(workers)
    , fUSBId(std::move(USBId))
{ }

tUSBxp::~tUSBxp()
{
    // hUSB is nonzero only between a successful SI_Open and close(), so a port never opened skips
    // close() and its log lines.
    if (hUSB != 0)
        close();
}

void tUSBxp::log(const std::string& Msg)
{
    if (fOnAddLog)
        fOnAddLog(LogLevel, Msg);
}

void tUSBxp::SetOpen(bool open)
{
    if (open) {
        if (!fOpen)
            this->open();
    } else {
        close();
    }
}

bool tUSBxp::findDevice(std::uint32_t& number)
{
    std::uint32_t count = 0;
    if (library_.SI_GetNumDevices(count) != usbstatus::Success)
        return false;
    // number is the out-parameter itself, so on a match it already holds the index SI_Open needs.
    for (number = 0; number < count; ++number) {
        std::string serialNumber;
        // A device without a serial number would occur in every identification.
        if (library_.SI_GetProductString(number, serialNumber, UsbDeviceString::SerialNumber) == usbstatus::Success
            && !serialNumber.empty() && fUSBId.find(serialNumber) != std::string::npos)
            return true;
    }
    return false;
}

void tUSBxp::open()
{
    std::uint32_t number = 0;
    if (!findDevice(number))
        return;
    const UsbStatus opened = library_.SI_Open(number, hUSB);
    if (opened != usbstatus::Success) {
        // SI_Open may have written the handle; resetting it keeps the destructor and close()
        // treating the port as never opened.
        hUSB = 0;
        if (opened == usbstatus::AccessDenied)
            log(usbPermissionHint(fUSBId));
        return;
    }
    library_.SI_FlushBuffers(hUSB, true, true);
    library_.SI_SetBaudRate(hUSB, static_cast<std::uint32_t>(fBaud));
    applyLineControl();
    library_.SI_SetFlowControl(hUSB, UsbLineMode::StatusInput, UsbLineMode::HeldActive, UsbLineMode::HeldActive,
        UsbLineMode::StatusInput, UsbLineMode::StatusInput, false);
    library_.SI_SetTimeouts(TimeoutMs, TimeoutMs);
    log("Open USB device");
    {
        std::lock_guard lock(shared_.lock);
        shared_.RcvBuf.clear();
    }
    handOff_ = std::make_unique<PortHandOff>(loop_);
    RcvThread = std::make_unique<TRcvThread>(*handOff_, workers_, library_, hUSB, shared_);
    RcvThread->setOnDataAvail(fOnDataAvail);
    SndThread = std::make_unique<TSndThread>(*handOff_, workers_, library_, hUSB);
    SndThread->setOnTriggerOutbuffUsed(fOnTriggerOutbuffUsed);
    // The notifier captures the shared waker, not this port, so a notification arriving after
    // close() reaches only a detached waker.
    waker_ = std::make_shared<ArrivalWaker>();
    waker_->thread = RcvThread.get();
    library_.setArrivalNotifier(hUSB, [waker = waker_] { waker->wake(); });
    // Bytes that came before the notifier was in place are looked for once more.
    RcvThread->wake();
    fOpen = true;
}

void tUSBxp::close()
{
    if (hUSB != 0) {
        // The notifier and waker go first so that no wake reaches a thread being stopped; the
        // hand-off closes before the threads stop so that nothing they queued reaches the loop
        // thread.
        library_.setArrivalNotifier(hUSB, {});
        waker_->detach();
        handOff_->close();
        SndThread->stop();
        SndThread.reset();
        RcvThread->stop();
        RcvThread.reset();
        {
            std::lock_guard lock(shared_.lock);
            // Abandoned only once the receive thread is gone, so no step of the engine can run
            // alongside it.
            shared_.XModem.abandon();
        }
        handOff_.reset();
        log("Close USB thread");
        library_.SI_Close(hUSB);
    }
    hUSB = 0;
    // Closing also clears the identification, so a later open finds no device until SetUSBId
    // stores one again.
    fUSBId.clear();
    log("Close USB device");
    fOpen = false;
}

void tUSBxp::applyLineControl()
{
    // Data bits go in the high byte, parity in bits 4 to 7, stop bits in bits 0 to 3: 8 data bits,
    // parity 0 and stop code 0 give 0x0800.
    library_.SI_SetLineControl(
        hUSB, static_cast<std::uint16_t>(fDataBits << 8 | (fParity & 0x0F) << 4 | (fStopBits & 0x0F)));
}

void tUSBxp::SetBaud(int baud)
{
    fBaud = baud;
    if (!fOpen)
        return;
    library_.SI_SetBaudRate(hUSB, static_cast<std::uint32_t>(baud));
    log("set baud:" + std::to_string(baud));
}

void tUSBxp::SetDataBits(std::uint16_t bits)
{
    fDataBits = bits;
    if (fOpen)
        applyLineControl();
}

void tUSBxp::SetStopBits(std::uint16_t bits)
{
    // One stop bit becomes the library's 0; any other count is stored unchanged.
    fStopBits = bits == 1 ? 0 : bits;
    if (fOpen)
        applyLineControl();
}

void tUSBxp::SetParity(TParity parity)
{
    fParity = static_cast<std::uint16_t>(parity);
    if (fOpen)
        applyLineControl();
}

void tUSBxp::SetOnUSBDataAvail(TriggerAvailEvent handler)
{
    fOnDataAvail = std::move(handler);
    if (RcvThread)
        RcvThread->setOnDataAvail(fOnDataAvail);
}

void tUSBxp::SetOnTriggerOutbuffUsed(NotifyEvent handler)
{
    fOnTriggerOutbuffUsed = std::move(handler);
    if (SndThread)
        SndThread->setOnTriggerOutbuffUsed(fOnTriggerOutbuffUsed);
}

void tUSBxp::WriteStr(const std::string& s)
{
    log("snd:" + s);
    if (SndThread)
        SndThread->hand(s);
}

char tUSBxp::GetRcvChar()
{
    std::lock_guard lock(shared_.lock);
    // An empty buffer gives 0, the same value as a received zero byte.
    if (shared_.RcvBuf.empty())
        return 0;
    const char c = shared_.RcvBuf.front();
    shared_.RcvBuf.erase(0, 1);
    return c;
}

void tUSBxp::FlushOutBuffer()
{
    if (SndThread)
        SndThread->flush();
}

void tUSBxp::SetOutbuffTrigger(std::uint16_t Level, bool Activate)
{
    // With Activate false nothing happens: a trigger already armed stays armed.
    if (SndThread && Activate)
        SndThread->arm(Level);
}

void tUSBxp::StartReceive()
{
    // Without a receive thread (port closed) the start does nothing and raises no event.
    if (RcvThread)
        RcvThread->StartReceive(fFilename, fOnTransStatus, fOnTransFinish);
}

void tUSBxp::StartTransmit()
{
    if (RcvThread)
        RcvThread->StartTransmit(fFilename, fOnTransStatus, fOnTransFinish);
}

void tUSBxp::CancelProtocol()
{
    if (RcvThread)
        RcvThread->CancelProtocol();
}

} // namespace talvix
