#pragma once
// The USBXpress calls of the main program: finding a CP210x bridge in USBXpress mode by its
// serial number, opening it and moving bytes over its bulk endpoints.
//
// Device numbers run from 0 to the count of the last SI_GetNumDevices - 1 and refer to that
// enumeration. Every call is thread-safe: the USB port calls SI_Write from its send thread and
// everything else from the loop thread. Bytes from an open device are collected as they arrive,
// so SI_CheckRXQueue answers from what is there without asking the device, and SI_Read with bytes
// waiting returns at once. Time-outs (SI_SetTimeouts) apply to SI_Read waiting for a first byte
// and to SI_Write waiting for room in the transmit queue.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/UsbStatus.h"

namespace talvix {

// Modes of the modem lines for SI_SetFlowControl. Inputs (CTS, DSR, DCD): StatusInput only reports
// the line, Handshake also stops sending. Outputs (RTS, DTR): HeldInactive, HeldActive or
// Handshake (driven by the chip's flow control).
enum class UsbLineMode : std::uint8_t { StatusInput = 0, HeldActive = 1, HeldInactive = 2, Handshake = 3 };

// SI_CheckRXQueue's queue status.
namespace usbqueue {
inline constexpr std::uint32_t Empty = 0;
inline constexpr std::uint32_t HasData = 1;
inline constexpr std::uint32_t Overrun = 2; // bytes were lost since the last check
} // namespace usbqueue

class UsbXpressApi {
public:
    virtual ~UsbXpressApi() = default;

    virtual UsbStatus SI_GetNumDevices(std::uint32_t& NumDevices) = 0;
    // Never cut short: a caller with a smaller buffer must handle longer texts itself.
    virtual UsbStatus SI_GetProductString(std::uint32_t DeviceNum, std::string& DeviceString, UsbDeviceString Options)
        = 0;
    virtual UsbStatus SI_Open(std::uint32_t DeviceNum, UsbHandle& Handle) = 0;
    virtual UsbStatus SI_Close(UsbHandle Handle) = 0;
    // Up to BytesToRead bytes; waits up to the read time-out only when none are waiting.
    virtual UsbStatus SI_Read(
        UsbHandle Handle, std::string& Buffer, std::uint32_t BytesToRead, std::uint32_t& BytesReturned)
        = 0;
    // Hands the bytes to the device's transmit queue and returns without waiting for them to
    // reach it; BytesWritten may be less than Buffer holds when the queue had no room for more.
    // A queued write that fails later is reported by the next call.
    virtual UsbStatus SI_Write(UsbHandle Handle, std::string_view Buffer, std::uint32_t& BytesWritten) = 0;
    virtual UsbStatus SI_FlushBuffers(UsbHandle Handle, bool FlushTransmit, bool FlushReceive) = 0;
    // For every device, in milliseconds.
    virtual UsbStatus SI_SetTimeouts(std::uint32_t ReadTimeout, std::uint32_t WriteTimeout) = 0;
    virtual UsbStatus SI_CheckRXQueue(UsbHandle Handle, std::uint32_t& NumBytesInQueue, std::uint32_t& QueueStatus) = 0;
    virtual UsbStatus SI_SetBaudRate(UsbHandle Handle, std::uint32_t BaudRate) = 0;
    // Data bits in bits 8 to 15, parity (0 none, 1 odd, 2 even, 3 mark, 4 space) in bits 4 to 7,
    // stop bits (0 one, 1 one and a half, 2 two) in bits 0 to 3.
    virtual UsbStatus SI_SetLineControl(UsbHandle Handle, std::uint16_t LineControl) = 0;
    virtual UsbStatus SI_SetFlowControl(UsbHandle Handle, UsbLineMode CTS_MaskCode, UsbLineMode RTS_MaskCode,
        UsbLineMode DTR_MaskCode, UsbLineMode DSR_MaskCode, UsbLineMode DCD_MaskCode, bool FlowXonXoff)
        = 0;

    // Not one of the library's calls: notify is called, on any thread, whenever bytes arrive for
    // the open device or the device is lost, so that a reader can sleep until then instead of
    // polling. Replaced by the next call; an empty function or closing the device ends it.
    virtual void setArrivalNotifier(UsbHandle Handle, std::function<void()> notify) = 0;
};

} // namespace talvix
