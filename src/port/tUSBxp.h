#pragma once
// The USB port of a USB station: finds the terminal's bridge by the serial number contained in
// its device identification, opens it through the USBXpress calls and moves bytes with a send
// thread (TSndThread) and a receive thread (TRcvThread, which also runs the port's XModem).
//
// Opening: the first device whose serial number occurs in the identification is opened, both
// directions purged, baud rate, line control (data bits, parity, stop bits), RTS and DTR held
// active without handshake and time-outs of 100 ms set, then the threads start. A missing device
// or a failed open leaves the port closed without raising (a missing permission is logged with
// the udev rule that grants it). Closing stops the send thread, then the receive thread, each
// waiting for its end, and closes the device; a transfer still
// running ends without events (a partial receive is deleted). What the threads still wanted done
// on the loop thread is dropped at the close, so nothing reaches the station from then on. Every
// log line has level 9.
//
// Everything here is called on the loop thread; every event is raised there.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/EventLoop.h"
#include "platform/UsbXpressApi.h"
#include "port/PortHandOff.h"
#include "port/PortWorkers.h"
#include "port/TRcvThread.h"
#include "port/TSndThread.h"
#include "port/UsbPortBackend.h"
#include "port/UsbPortShared.h"

namespace talvix {

class tUSBxp final : public UsbPortBackend {
public:
    static constexpr int LogLevel = 9;
    static constexpr std::uint32_t TimeoutMs = 100;

    // NewCreate: stores the identification; closed, no threads.
    tUSBxp(EventLoop& loop, UsbXpressApi& library, PortWorkers& workers, std::string USBId);
    ~tUSBxp() override;

    void SetUSBId(const std::string& id) override { fUSBId = id; }
    bool Open() const override { return fOpen; }
    void SetOpen(bool open) override;

    int Baud() const override { return fBaud; }
    void SetBaud(int baud) override;
    std::uint16_t DataBits() const override { return fDataBits; }
    void SetDataBits(std::uint16_t bits) override;
    // In the library's coding: 0 for one stop bit, 2 for two.
    std::uint16_t StopBits() const override { return fStopBits; }
    void SetStopBits(std::uint16_t bits) override;
    TParity Parity() const override { return static_cast<TParity>(fParity); }
    void SetParity(TParity parity) override;

    void SetOnUSBDataAvail(TriggerAvailEvent handler) override;
    const TriggerAvailEvent& OnUSBDataAvail() const override { return fOnDataAvail; }
    void SetOnTriggerOutbuffUsed(NotifyEvent handler) override;
    const NotifyEvent& OnTriggerOutbuffUsed() const override { return fOnTriggerOutbuffUsed; }
    void SetOnUSBAddLog(AddLogEvent handler) override { fOnAddLog = std::move(handler); }
    const AddLogEvent& OnUSBAddLog() const override { return fOnAddLog; }
    void SetOnTransFinish(ProtocolFinishEvent handler) override { fOnTransFinish = std::move(handler); }
    const ProtocolFinishEvent& OnTransFinish() const override { return fOnTransFinish; }
    void SetOnTransStatus(ProtocolStatusEvent handler) override { fOnTransStatus = std::move(handler); }
    const ProtocolStatusEvent& OnTransStatus() const override { return fOnTransStatus; }

    void WriteStr(const std::string& s) override;
    char GetRcvChar() override;
    std::uint16_t OutBuffUsed() const override { return SndThread ? SndThread->OutBuffUsed() : 0; }
    void FlushOutBuffer() override;
    void SetOutbuffTrigger(std::uint16_t Level, bool Activate) override;

    std::string Filename() const override { return fFilename; }
    void SetFilename(const std::string& name) override { fFilename = name; }
    void StartReceive() override;
    void StartTransmit() override;
    // Ends a running transfer as the engine's own cancel does: CAN, a partial receive deleted,
    // the finish event with 6007.
    void CancelProtocol() override;
    bool InProgress() const override { return RcvThread && RcvThread->InProgress(); }
    int BytesTransferred() const override { return RcvThread ? RcvThread->BytesTransferred() : 0; }
    int RecordsTransferred() const override { return RcvThread ? RcvThread->RecordsTransferred() : 0; }

private:
    struct ArrivalWaker;

    void open();
    void close();
    // The device number whose serial number occurs in fUSBId; false when there is none.
    bool findDevice(std::uint32_t& number);
    void applyLineControl();
    void log(const std::string& Msg);

    EventLoop& loop_;
    UsbXpressApi& library_;
    PortWorkers& workers_;
    std::string fUSBId;
    UsbHandle hUSB = 0;
    bool fOpen = false;
    int fBaud = 19200;
    std::uint16_t fDataBits = 8;
    std::uint16_t fStopBits = 0;
    std::uint16_t fParity = 0;
    NotifyEvent fOnTriggerOutbuffUsed;
    AddLogEvent fOnAddLog;
    TriggerAvailEvent fOnDataAvail;
    ProtocolStatusEvent fOnTransStatus;
    ProtocolFinishEvent fOnTransFinish;
    std::string fFilename;
    UsbPortShared shared_;
    std::shared_ptr<ArrivalWaker> waker_;
    std::unique_ptr<PortHandOff> handOff_;
    std::unique_ptr<TSndThread> SndThread;
    std::unique_ptr<TRcvThread> RcvThread;
};

} // namespace talvix
