/*
 * Drives a USB port's receiving and its XModem engine. Each pass hands the device read, the
 * data-available event and the engine's effects to the loop thread. The engine step itself runs on
 * the worker under shared_.lock. The loop thread starts and cancels transfers by setting up
 * shared_ and waking the worker.
 */
#include "port/TRcvThread.h"

#include <algorithm>

namespace talvix {

// worker_ is declared last, so passes begin only after the other members are set.
TRcvThread::TRcvThread(
    PortHandOff& handOff, PortWorkers& workers, UsbXpressApi& library, UsbHandle handle, UsbPortShared& shared)
    : handOff_(handOff)
    , library_(library)
    , rUSB(handle)
    , shared_(shared)
    , worker_(workers.start([this] { return pass(); }))
{ }

TRcvThread::~TRcvThread()
{
    stop();
}

void TRcvThread::stop()
{
    if (worker_)
        worker_->stop();
}

void TRcvThread::wake()
{
    worker_->wake();
}

Millis TRcvThread::pass()
{
    // A 16-bit count, so after 65535 the engine sees 0 again.
    ++passes_;
    bool lost = false;
    bool more = false;
    std::uint32_t received = 0;
    // false means the hand-off was closed; the worker then waits until stop() ends it.
    if (!handOff_.run([&] { received = receive(lost, more); }))
        return UntilWoken;
    UsbXmEffects effects;
    bool running = false;
    {
        std::lock_guard lock(shared_.lock);
        if (shared_.XModem.running() && (lost || shared_.cancelRequested))
            shared_.XModem.cancel(shared_.RcvBuf, effects);
        else
            shared_.XModem.step(passes_, shared_.RcvBuf, received > 0, effects);
        shared_.cancelRequested = false;
        running = shared_.XModem.running();
    }
    // Applied after the lock is released, so writes and handlers run without holding it.
    if (!effects.empty())
        handOff_.run([&] { apply(effects); });
    // An idle port that read all there was waits for the next arrival rather than asking again.
    if (received > 0 && (running || more))
        return Millis { 0 };
    return running && !lost ? TransferPause : UntilWoken;
}

std::uint32_t TRcvThread::receive(bool& lost, bool& more)
{
    std::uint32_t waiting = 0;
    std::uint32_t queueStatus = 0;
    const UsbStatus checked = library_.SI_CheckRXQueue(rUSB, waiting, queueStatus);
    lost = checked == usbstatus::DeviceGone;
    // A failed check or an empty queue reads nothing; lost is set only for DeviceGone.
    if (checked != usbstatus::Success || waiting == 0)
        return 0;
    std::string bytes;
    std::uint32_t read = 0;
    if (library_.SI_Read(rUSB, bytes, ReadChunk, read) != usbstatus::Success || read == 0)
        return 0;
    more = waiting > read;
    std::uint16_t count = 0;
    bool idle = false;
    {
        std::lock_guard lock(shared_.lock);
        shared_.RcvBuf += bytes;
        // Capped to fit the event's 16-bit count: a 70000-byte buffer reports 65535.
        count = static_cast<std::uint16_t>(std::min<std::size_t>(shared_.RcvBuf.size(), 0xFFFF));
        idle = !shared_.XModem.running();
    }
    // Raised only while idle, since a running transfer consumes the buffer itself; it is called
    // outside the lock, so the handler may take it.
    if (idle && fOnDataAvail) {
        // A copy, so the handler stays alive even if it replaces fOnDataAvail.
        const TriggerAvailEvent handler = fOnDataAvail;
        handler(count);
    }
    return read;
}

void TRcvThread::apply(const UsbXmEffects& effects)
{
    for (const UsbXmEffect& effect : effects) {
        if (effect.kind == UsbXmEffect::Kind::Send) {
            sendAll(effect.bytes);
            continue;
        }
        fRecCount = effect.records;
        fByteCount = effect.byteCount;
        fXStatus = effect.state;
        if (effect.kind == UsbXmEffect::Kind::Status) {
            if (const ProtocolStatusEvent handler = fOnTransStatus)
                handler(0);
        } else if (const ProtocolFinishEvent handler = fOnTransFinish) {
            handler(effect.errorCode);
        }
    }
}

void TRcvThread::sendAll(const std::string& bytes)
{
    std::string_view rest = bytes;
    while (!rest.empty()) {
        std::uint32_t written = 0;
        if (library_.SI_Write(rUSB, rest, written) != usbstatus::Success || written == 0)
            return;
        rest.remove_prefix(std::min<std::size_t>(written, rest.size()));
    }
}

void TRcvThread::StartReceive(const std::string& fileName, ProtocolStatusEvent onStatus, ProtocolFinishEvent onFinish)
{
    fOnTransStatus = std::move(onStatus);
    fOnTransFinish = std::move(onFinish);
    UsbXmEffects effects;
    {
        std::lock_guard lock(shared_.lock);
        shared_.cancelRequested = false;
        shared_.XModem.StartReceive(fileName, shared_.RcvBuf, effects);
    }
    // The start's first effects are applied here; the wake then ends an UntilWoken wait.
    apply(effects);
    worker_->wake();
}

void TRcvThread::StartTransmit(const std::string& fileName, ProtocolStatusEvent onStatus, ProtocolFinishEvent onFinish)
{
    fOnTransStatus = std::move(onStatus);
    fOnTransFinish = std::move(onFinish);
    UsbXmEffects effects;
    {
        std::lock_guard lock(shared_.lock);
        shared_.cancelRequested = false;
        shared_.XModem.StartTransmit(fileName, shared_.RcvBuf, effects);
    }
    apply(effects);
    worker_->wake();
}

// The transfer ends at the thread's next pass, so that its end follows whatever the thread's
// last step had still to carry out.
void TRcvThread::CancelProtocol()
{
    {
        std::lock_guard lock(shared_.lock);
        if (!shared_.XModem.running())
            return;
        shared_.cancelRequested = true;
    }
    worker_->wake();
}

bool TRcvThread::InProgress() const
{
    // Reads fXStatus as last set by apply(), so it follows the engine only once a step's effects
    // are applied.
    switch (fXStatus) {
    case TXModemStatus::xmEOT:
    case TXModemStatus::xmStart:
    case TXModemStatus::xmStarting:
    case TXModemStatus::xmProcess:
        return true;
    default:
        return false;
    }
}

} // namespace talvix
