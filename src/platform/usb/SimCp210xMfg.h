#pragma once
// The CP210x Manufacturing calls over the simulated bus (SimUsbBus): devices with product ids
// 0xEA60 and 0xEA61. Reads give the identity the device has now, or the one written to it
// since it was plugged in; a reset makes the bus plug the device in again under the identity
// written, which ends every handle to it.

#include <map>
#include <vector>

#include "platform/Cp210xMfgApi.h"
#include "platform/usb/SimUsbBus.h"

namespace talvix {

class SimCp210xMfg final : public Cp210xMfgApi {
public:
    explicit SimCp210xMfg(SimUsbBus& bus);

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
    // Reads the identity the device would show now, under the bus's lock.
    template <class Read> UsbStatus read(UsbHandle Handle, Read read);
    // Changes the identity written to the device, under the bus's lock.
    template <class Change> UsbStatus write(UsbHandle Handle, Change change);
    UsbStatus readText(UsbHandle Handle, bool serialNumber, std::string& text, std::uint8_t& Length, bool ascii);
    UsbStatus writeText(UsbHandle Handle, bool serialNumber, const std::string& text, bool ascii);

    SimUsbBus& bus_;
    SimUsbBus::DeviceTable devices_ { bus_ };
};

} // namespace talvix
