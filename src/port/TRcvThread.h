#pragma once
// The receive thread of a USB port, which also drives the port's XModem engine.
//
// Each pass, on the loop thread: ask the device how many bytes wait; if some do, read up to 255,
// append them to the port's receive buffer and, while no transfer runs, raise the data-available
// event with the whole length of the buffer (unread bytes of earlier events included). Then, on
// the thread, one step of a running transfer, whose writes and events again run on the loop
// thread. Passes follow each other at once while bytes arrive; without bytes a transfer's pass
// waits 10 ms and an idle port waits until the device reports bytes, a transfer starts or the
// thread is stopped (so does an idle port that has read all there was), so that an idle port
// costs nothing. A device lost during a transfer ends
// it as the engine's own cancel does (6007, a partial receive deleted).

#include <cstdint>
#include <memory>
#include <string>

#include "platform/UsbXpressApi.h"
#include "port/PortHandOff.h"
#include "port/PortTypes.h"
#include "port/PortWorkers.h"
#include "port/UsbPortShared.h"

namespace talvix {

class TRcvThread {
public:
    static constexpr std::uint32_t ReadChunk = 255;
    static constexpr Millis TransferPause { 10 };

    TRcvThread(
        PortHandOff& handOff, PortWorkers& workers, UsbXpressApi& library, UsbHandle rUSB, UsbPortShared& shared);
    ~TRcvThread();
    TRcvThread(const TRcvThread&) = delete;
    TRcvThread& operator=(const TRcvThread&) = delete;

    // Returns when the thread has ended (the port's hand-off closed before); a transfer still
    // running is left to the port.
    void stop();
    // Thread-safe: ends the thread's wait.
    void wake();

    // Loop thread.
    void setOnDataAvail(TriggerAvailEvent handler) { fOnDataAvail = std::move(handler); }
    void StartReceive(const std::string& fileName, ProtocolStatusEvent onStatus, ProtocolFinishEvent onFinish);
    void StartTransmit(const std::string& fileName, ProtocolStatusEvent onStatus, ProtocolFinishEvent onFinish);
    void CancelProtocol();
    bool InProgress() const;
    int RecordsTransferred() const { return fRecCount; }
    int BytesTransferred() const { return fByteCount; }

private:
    Millis pass();
    // On the loop thread: reads what waits into the receive buffer; the bytes read. more: bytes
    // were left waiting.
    std::uint32_t receive(bool& lost, bool& more);
    void apply(const UsbXmEffects& effects);
    void sendAll(const std::string& bytes);

    PortHandOff& handOff_;
    UsbXpressApi& library_;
    const UsbHandle rUSB;
    UsbPortShared& shared_;
    std::uint16_t passes_ = 0;
    // Loop thread only.
    TriggerAvailEvent fOnDataAvail;
    ProtocolStatusEvent fOnTransStatus;
    ProtocolFinishEvent fOnTransFinish;
    TXModemStatus fXStatus = TXModemStatus::xmNone;
    int fRecCount = 0;
    int fByteCount = 0;
    std::unique_ptr<PortWorker> worker_;
};

} // namespace talvix
