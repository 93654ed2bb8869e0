/*
 * Moves a USB port's outgoing bytes from the loop thread to a worker that writes them. The loop
 * thread appends to HelpBuffer under mutex_ and wakes the worker. Each pass moves that text into
 * OutBuffer, writes it, publishes the remaining length and returns how long to sleep. Flush and
 * trigger requests reach the pass only as flags set under the lock.
 */
#include "port/TSndThread.h"

#include <algorithm>
#include <utility>

namespace talvix {

namespace {
constexpr Millis TriggerPause { 5 };
constexpr Millis ThrottlePause { 20 };
} // namespace

TSndThread::TSndThread(PortHandOff& handOff, PortWorkers& workers, UsbXpressApi& library, UsbHandle handle)
    : handOff_(handOff)
    , library_(library)
    , USBHnd(handle)
    , worker_(workers.start([this] { return pass(); }))
{ }

TSndThread::~TSndThread()
{
    stop();
}

void TSndThread::stop()
{
    if (worker_)
        worker_->stop();
}

// The thread is woken once the loop is done with what it does now: a station writes its poll as
// several strings in a row, which then leave in one write.
void TSndThread::hand(const std::string& s)
{
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        wake = HelpBuffer.empty();
        HelpBuffer += s;
    }
    if (wake)
        handOff_.later([this] { worker_->wake(); });
}

void TSndThread::flush()
{
    {
        std::lock_guard lock(mutex_);
        fFlushFlag = true;
    }
    worker_->wake();
}

void TSndThread::arm(std::uint16_t level)
{
    {
        std::lock_guard lock(mutex_);
        TriggerOutbuffLevel = level;
        TriggerOutbuffActivate = true;
    }
    worker_->wake();
}

void TSndThread::setOnTriggerOutbuffUsed(NotifyEvent handler)
{
    fOnTriggerOutbuffUsed = std::move(handler);
}

void TSndThread::publish()
{
    // Clamped, so 70000 pending bytes read 65535 instead of wrapping.
    fOutBufferCount = static_cast<std::uint16_t>(std::min<std::size_t>(OutBuffer.size(), 0xFFFF));
}

Millis TSndThread::pass()
{
    {
        std::lock_guard lock(mutex_);
        if (!HelpBuffer.empty()) {
            OutBuffer += HelpBuffer;
            HelpBuffer.clear();
            publish();
        }
    }
    if (OutBuffer.empty()) {
        {
            std::lock_guard lock(mutex_);
            // A flush that finds nothing pending is dropped here, so it cannot discard bytes
            // handed in later.
            fFlushFlag = false;
        }
        // The trigger fires once, on the first pass after the armed bytes are gone; handOff_.run
        // keeps the handler on the loop thread.
        if (std::exchange(OutBufferFlag, false)) {
            handOff_.run([this] {
                if (auto handler = fOnTriggerOutbuffUsed)
                    handler();
            });
            return TriggerPause;
        }
        return UntilWoken;
    }
    {
        std::lock_guard lock(mutex_);
        if (TriggerOutbuffActivate) {
            OutBufferFlag = true;
            TriggerOutbuffActivate = false;
        }
    }
    // After a failed write nothing more is sent; the thread sleeps until it is stopped.
    if (LastStatus != usbstatus::Success)
        return UntilWoken;
    std::uint32_t written = 0;
    LastStatus = library_.SI_Write(USBHnd, OutBuffer, written);
    written = std::min<std::uint32_t>(written, static_cast<std::uint32_t>(OutBuffer.size()));
    OutBuffer.erase(0, written);
    if (written > 0)
        publish();
    // More left than taken means the device took under half. With 100 bytes, 40 written leave 60
    // and pause 20 ms, while 60 written leave 40 and go on at once.
    const Millis pause = OutBuffer.size() > written ? ThrottlePause : Millis { 0 };
    {
        std::lock_guard lock(mutex_);
        // Checked after the write, so only the bytes this write left behind are dropped.
        if (std::exchange(fFlushFlag, false)) {
            OutBuffer.clear();
            publish();
        }
    }
    return pause;
}

} // namespace talvix
