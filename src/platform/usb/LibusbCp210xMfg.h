#pragma once
// The CP210x Manufacturing calls over libusb: the bridges in both modes (product ids 0xEA60 and
// 0xEA61) are listed, identities are read from the device and written with the chip's identity
// requests; a reset makes the device enumerate anew under the identity written.
//
// Vendor and product id, release, power and attributes are read from the device and
// configuration descriptors as the device was enumerated; product string and serial number from
// the device itself. An open handle addresses its device until it is closed, whatever later
// enumerations find.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "platform/Cp210xMfgApi.h"
#include "platform/usb/Cp210xDeviceList.h"
#include "platform/usb/LibusbSession.h"

namespace talvix {

class LibusbCp210xMfg final : public Cp210xMfgApi {
public:
    explicit LibusbCp210xMfg(std::shared_ptr<LibusbSession> session);
    ~LibusbCp210xMfg() override;

    UsbStatus CP210x_GetNumDevices(std::uint32_t& NumDevices) override;
    UsbStatus CP210x_GetProductString(std::uint32_t DeviceNum, std::string& Product, UsbDeviceString Options) override;
    UsbStatus CP210x_Open(std::uint32_t DeviceNum, UsbHandle& Handle) override;
    UsbStatus CP210x_Close(UsbHandle Handle) override;
    UsbStatus CP210x_GetDeviceVid(UsbHandle Handle, std::uint16_t& Vid) override;
    UsbStatus CP210x_GetDevicePid(UsbHandle Handle, std::uint16_t& Pid) override;
    UsbStatus CP210x_GetDeviceProductString(
        UsbHandle Handle, std::string& Product, std::uint8_t& Length, bool ConvertToASCII) override;
    UsbStatus CP210x_GetDeviceSerialNumber(
        UsbHandle Handle, std::string& SerialNumber, std::uint8_t& Length, bool ConvertToASCII) override;
    UsbStatus CP210x_GetDeviceVersion(UsbHandle Handle, std::uint16_t& Version) override;
    UsbStatus CP210x_GetMaxPower(UsbHandle Handle, std::uint8_t& MaxPower) override;
    UsbStatus CP210x_GetSelfPower(UsbHandle Handle, bool& SelfPower) override;
    UsbStatus CP210x_SetVid(UsbHandle Handle, std::uint16_t Vid) override;
    UsbStatus CP210x_SetPid(UsbHandle Handle, std::uint16_t Pid) override;
    UsbStatus CP210x_SetDeviceVersion(UsbHandle Handle, std::uint16_t Version) override;
    UsbStatus CP210x_SetSerialNumber(UsbHandle Handle, const std::string& SerialNumber, bool IsStringASCII) override;
    UsbStatus CP210x_SetProductString(UsbHandle Handle, const std::string& Product, bool IsStringASCII) override;
    UsbStatus CP210x_SetMaxPower(UsbHandle Handle, std::uint8_t MaxPower) override;
    UsbStatus CP210x_SetSelfPower(UsbHandle Handle, bool SelfPower) override;
    UsbStatus CP210x_Reset(UsbHandle Handle) override;

private:
    struct OpenDevice {
        libusb_device_handle* handle = nullptr;
        libusb_device_descriptor descriptor {};
        std::uint8_t attributes = 0; // of the configuration
        std::uint8_t maxPower = 0;
        bool reset = false;
    };

    // Under mutex_: the open device of Handle, or null with the status to return.
    OpenDevice* find(UsbHandle Handle, UsbStatus& status);
    UsbStatus readString(UsbHandle Handle, bool serialNumber, std::string& text, std::uint8_t& Length, bool ascii);
    UsbStatus writeNumber(UsbHandle Handle, std::uint16_t item, std::uint16_t value);
    UsbStatus writeText(
        UsbHandle Handle, std::uint16_t item, const std::string& text, bool ascii, std::size_t maxLength);

    std::shared_ptr<LibusbSession> session_;
    std::mutex mutex_;
    Cp210xDeviceList devices_;
    std::map<UsbHandle, OpenDevice> open_;
    UsbHandle nextHandle_ = 1;
};

} // namespace talvix
