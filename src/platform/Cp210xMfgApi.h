#pragma once
// The CP210x Manufacturing calls: listing CP210x bridges (USBXpress and virtual COM port mode
// alike), reading their USB identity and writing a new one, which takes effect after a reset.
//
// Device numbers run from 0 to the count of the last CP210x_GetNumDevices - 1 and refer to that
// enumeration. Every call is thread-safe. Texts are never cut short: a caller with a smaller
// buffer must handle longer texts itself. With ConvertToASCII (IsStringASCII) true a text is one
// byte per character; false means UTF-16LE bytes, and a length then counts bytes.

#include <cstdint>
#include <string>

#include "platform/UsbStatus.h"

namespace talvix {

class Cp210xMfgApi {
public:
    virtual ~Cp210xMfgApi() = default;

    virtual UsbStatus CP210x_GetNumDevices(std::uint32_t& NumDevices) = 0;
    virtual UsbStatus CP210x_GetProductString(std::uint32_t DeviceNum, std::string& Product, UsbDeviceString Options)
        = 0;
    virtual UsbStatus CP210x_Open(std::uint32_t DeviceNum, UsbHandle& Handle) = 0;
    virtual UsbStatus CP210x_Close(UsbHandle Handle) = 0;

    virtual UsbStatus CP210x_GetDeviceVid(UsbHandle Handle, std::uint16_t& Vid) = 0;
    virtual UsbStatus CP210x_GetDevicePid(UsbHandle Handle, std::uint16_t& Pid) = 0;
    // Read from the device itself, so a value written is seen before the reset too.
    virtual UsbStatus CP210x_GetDeviceProductString(
        UsbHandle Handle, std::string& Product, std::uint8_t& Length, bool ConvertToASCII)
        = 0;
    virtual UsbStatus CP210x_GetDeviceSerialNumber(
        UsbHandle Handle, std::string& SerialNumber, std::uint8_t& Length, bool ConvertToASCII)
        = 0;
    virtual UsbStatus CP210x_GetDeviceVersion(UsbHandle Handle, std::uint16_t& Version) = 0;
    // In units of 2 mA, as the configuration descriptor holds it.
    virtual UsbStatus CP210x_GetMaxPower(UsbHandle Handle, std::uint8_t& MaxPower) = 0;
    virtual UsbStatus CP210x_GetSelfPower(UsbHandle Handle, bool& SelfPower) = 0;

    virtual UsbStatus CP210x_SetVid(UsbHandle Handle, std::uint16_t Vid) = 0;
    virtual UsbStatus CP210x_SetPid(UsbHandle Handle, std::uint16_t Pid) = 0;
    virtual UsbStatus CP210x_SetDeviceVersion(UsbHandle Handle, std::uint16_t Version) = 0;
    // At most MaxSerialNumberLength / MaxProductStringLength characters.
    virtual UsbStatus CP210x_SetSerialNumber(UsbHandle Handle, const std::string& SerialNumber, bool IsStringASCII) = 0;
    virtual UsbStatus CP210x_SetProductString(UsbHandle Handle, const std::string& Product, bool IsStringASCII) = 0;
    virtual UsbStatus CP210x_SetMaxPower(UsbHandle Handle, std::uint8_t MaxPower) = 0;
    virtual UsbStatus CP210x_SetSelfPower(UsbHandle Handle, bool SelfPower) = 0;
    // The device restarts with the values written; the handle is of no use afterwards but must
    // still be closed.
    virtual UsbStatus CP210x_Reset(UsbHandle Handle) = 0;

    static constexpr std::size_t MaxSerialNumberLength = 63;
    static constexpr std::size_t MaxProductStringLength = 126;
};

} // namespace talvix
