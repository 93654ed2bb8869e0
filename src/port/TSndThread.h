#pragma once
// The send thread of a USB port. The loop thread hands strings in (HelpBuffer); each pass takes
// them into OutBuffer and writes OutBuffer with one SI_Write, again and again while bytes are
// left, pausing 20 ms when the device took less than half of what it was given. A flush drops
// what the thread has taken but not written. The output trigger, once armed, fires (on the loop
// thread) after the first batch of bytes sent from then on has been written completely. A write
// that fails stops all sending until the port is opened again; bytes keep collecting meanwhile.
//
// The thread sleeps while it has nothing to do and is woken by whatever gives it work. OutBuffUsed
// reads the length of OutBuffer as last published; bytes still in HelpBuffer are not counted.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/UsbXpressApi.h"
#include "port/PortHandOff.h"
#include "port/PortTypes.h"
#include "port/PortWorkers.h"

namespace talvix {

class TSndThread {
public:
    TSndThread(PortHandOff& handOff, PortWorkers& workers, UsbXpressApi& library, UsbHandle USBHnd);
    ~TSndThread();
    TSndThread(const TSndThread&) = delete;
    TSndThread& operator=(const TSndThread&) = delete;

    // Returns when the thread has ended (the port's hand-off closed before).
    void stop();

    // Loop thread.
    void hand(const std::string& s);
    std::uint16_t OutBuffUsed() const { return fOutBufferCount; }
    void flush();
    void arm(std::uint16_t level);
    void setOnTriggerOutbuffUsed(NotifyEvent handler);

private:
    Millis pass();
    void publish();

    PortHandOff& handOff_;
    UsbXpressApi& library_;
    const UsbHandle USBHnd;
    std::mutex mutex_; // HelpBuffer, fFlushFlag, TriggerOutbuffActivate, TriggerOutbuffLevel
    std::string HelpBuffer;
    bool fFlushFlag = false;
    bool TriggerOutbuffActivate = false;
    std::uint16_t TriggerOutbuffLevel = 0;
    NotifyEvent fOnTriggerOutbuffUsed; // loop thread only
    std::string OutBuffer; // the thread only
    bool OutBufferFlag = false;
    UsbStatus LastStatus = usbstatus::Success;
    std::atomic<std::uint16_t> fOutBufferCount { 0 };
    std::unique_ptr<PortWorker> worker_;
};

} // namespace talvix
