#pragma once
// The USBXpress calls over the simulated bus (SimUsbBus): devices with product id 0xEA61, one
// handle per device at a time. A write hands its bytes to the device's terminal at once; reads
// take what the terminal has sent since the device was opened. Nothing ever waits: a read with
// nothing there times out at once, which only tests under virtual time need.

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "platform/UsbXpressApi.h"
#include "platform/usb/SimUsbBus.h"

namespace talvix {

class SimUsbXpress final : public UsbXpressApi {
public:
    explicit SimUsbXpress(SimUsbBus& bus);

    UsbStatus SI_GetNumDevices(std::uint32_t& NumDevices) override;
    UsbStatus SI_GetProductString(std::uint32_t DeviceNum, std::string& DeviceString, UsbDeviceString Options) override;
    UsbStatus SI_Open(std::uint32_t DeviceNum, UsbHandle& Handle) override;
    UsbStatus SI_Close(UsbHandle Handle) override;
    UsbStatus SI_Read(
        UsbHandle Handle, std::string& Buffer, std::uint32_t BytesToRead, std::uint32_t& BytesReturned) override;
    UsbStatus SI_Write(UsbHandle Handle, std::string_view Buffer, std::uint32_t& BytesWritten) override;
    UsbStatus SI_FlushBuffers(UsbHandle Handle, bool FlushTransmit, bool FlushReceive) override;
    UsbStatus SI_SetTimeouts(std::uint32_t ReadTimeout, std::uint32_t WriteTimeout) override;
    UsbStatus SI_CheckRXQueue(UsbHandle Handle, std::uint32_t& NumBytesInQueue, std::uint32_t& QueueStatus) override;
    UsbStatus SI_SetBaudRate(UsbHandle Handle, std::uint32_t BaudRate) override;
    UsbStatus SI_SetLineControl(UsbHandle Handle, std::uint16_t LineControl) override;
    UsbStatus SI_SetFlowControl(UsbHandle Handle, UsbLineMode CTS_MaskCode, UsbLineMode RTS_MaskCode,
        UsbLineMode DTR_MaskCode, UsbLineMode DSR_MaskCode, UsbLineMode DCD_MaskCode, bool FlowXonXoff) override;
    void setArrivalNotifier(UsbHandle Handle, std::function<void()> notify) override;

    // Test knob: every SI_Write fails with status (Success: writes work again).
    void setWriteFailure(UsbStatus status) { writeFailure_ = status; }

private:
    SimUsbBus& bus_;
    SimUsbBus::DeviceTable devices_ { bus_ };
    std::atomic<UsbStatus> writeFailure_ { usbstatus::Success };
};

} // namespace talvix
