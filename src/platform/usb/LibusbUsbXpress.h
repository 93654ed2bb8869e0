#pragma once
// The USBXpress calls over libusb, for CP210x bridges in USBXpress mode (product id 0xEA61).
//
// Opening detaches the kernel's cp210x driver, claims the interface, enables the chip, holds DTR
// and RTS active and purges both directions; from then on a BulkReceiver collects what the
// device sends, so the queue check and reads with bytes waiting never go to the device. Writes
// are queued as bulk transfers to the chip (BulkSender) without waiting for each to arrive; the
// write time-out bounds the wait for room in the queue. Closing lets queued writes finish, then
// gives the interface back to the kernel driver. A device lost while open answers with DeviceGone once what it sent
// before has been read.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "platform/UsbXpressApi.h"
#include "platform/usb/Cp210xDeviceList.h"
#include "platform/usb/LibusbSession.h"

namespace talvix {

class LibusbUsbXpress final : public UsbXpressApi {
public:
    explicit LibusbUsbXpress(std::shared_ptr<LibusbSession> session);
    ~LibusbUsbXpress() override;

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

private:
    class OpenDevice;

    std::shared_ptr<OpenDevice> find(UsbHandle Handle);

    std::shared_ptr<LibusbSession> session_;
    std::mutex mutex_;
    Cp210xDeviceList devices_;
    std::map<UsbHandle, std::shared_ptr<OpenDevice>> open_;
    UsbHandle nextHandle_ = 1;
    std::atomic<std::uint32_t> readTimeout_ { 1000 };
    std::atomic<std::uint32_t> writeTimeout_ { 1000 };
};

} // namespace talvix
