/*
 * Serves the CP210x manufacturing calls from the simulated bus. A DeviceTable on the bus keeps the
 * listing taken by the last count and maps handles to port and generation pairs. Every call runs
 * under the bus's mutex, so it sees a consistent bus. Identity writes go into a pending copy on
 * the device, which a reset turns into a new plug-in under that identity.
 */
#include "platform/usb/SimCp210xMfg.h"

#include "platform/usb/UsbDescriptors.h"

namespace talvix {

namespace {
constexpr std::uint16_t VirtualComPid = 0xEA60;
constexpr std::uint16_t UsbXpressPid = 0xEA61;
} // namespace

SimCp210xMfg::SimCp210xMfg(SimUsbBus& bus)
    : bus_(bus)
{ }

UsbStatus SimCp210xMfg::CP210x_GetNumDevices(std::uint32_t& NumDevices)
{
    std::lock_guard lock(bus_.mutex_);
    // Also rebuilds the listing that DeviceNum indexes in the calls that follow.
    NumDevices = devices_.count({ VirtualComPid, UsbXpressPid });
    return usbstatus::Success;
}

UsbStatus SimCp210xMfg::CP210x_GetProductString(std::uint32_t DeviceNum, std::string& Product, UsbDeviceString Options)
{
    std::lock_guard lock(bus_.mutex_);
    return devices_.listedString(DeviceNum, Options, Product);
}

UsbStatus SimCp210xMfg::CP210x_Open(std::uint32_t DeviceNum, UsbHandle& Handle)
{
    std::lock_guard lock(bus_.mutex_);
    Handle = 0;
    const SimUsbBus::Device* device = devices_.listed(DeviceNum);
    if (!device)
        return usbstatus::DeviceNotFound;
    // A refusal set on the bus for testing is returned as it stands, and no handle is made.
    if (device->openRefusal != usbstatus::Success)
        return device->openRefusal;
    Handle = devices_.open(DeviceNum);
    return usbstatus::Success;
}

UsbStatus SimCp210xMfg::CP210x_Close(UsbHandle Handle)
{
    std::lock_guard lock(bus_.mutex_);
    return devices_.close(Handle) ? usbstatus::Success : usbstatus::InvalidHandle;
}

// Runs readFrom only when the handle still names the device it was opened on; otherwise status
// carries InvalidHandle or DeviceGone.
template <class Read> UsbStatus SimCp210xMfg::read(UsbHandle Handle, Read readFrom)
{
    std::lock_guard lock(bus_.mutex_);
    UsbStatus status;
    if (SimUsbBus::Device* device = devices_.opened(Handle, status))
        readFrom(device->identity);
    return status;
}

template <class Change> UsbStatus SimCp210xMfg::write(UsbHandle Handle, Change change)
{
    std::lock_guard lock(bus_.mutex_);
    UsbStatus status;
    SimUsbBus::Device* device = devices_.opened(Handle, status);
    if (!device)
        return status;
    // A device set to refuse identity writes answers IoError and leaves any pending identity as it
    // was.
    if (device->identityWritesRefused)
        return usbstatus::IoError;
    // The first write copies the current identity, so each later write changes one field and keeps
    // the others.
    if (!device->written)
        device->written = device->identity;
    change(*device->written);
    return usbstatus::Success;
}

UsbStatus SimCp210xMfg::CP210x_GetDeviceVid(UsbHandle Handle, std::uint16_t& Vid)
{
    return read(Handle, [&](const SimUsbIdentity& identity) { Vid = identity.vid; });
}

UsbStatus SimCp210xMfg::CP210x_GetDevicePid(UsbHandle Handle, std::uint16_t& Pid)
{
    return read(Handle, [&](const SimUsbIdentity& identity) { Pid = identity.pid; });
}

UsbStatus SimCp210xMfg::CP210x_GetDeviceVersion(UsbHandle Handle, std::uint16_t& Version)
{
    return read(Handle, [&](const SimUsbIdentity& identity) { Version = identity.release; });
}

UsbStatus SimCp210xMfg::CP210x_GetMaxPower(UsbHandle Handle, std::uint8_t& MaxPower)
{
    return read(Handle, [&](const SimUsbIdentity& identity) { MaxPower = identity.maxPower; });
}

UsbStatus SimCp210xMfg::CP210x_GetSelfPower(UsbHandle Handle, bool& SelfPower)
{
    return read(Handle, [&](const SimUsbIdentity& identity) { SelfPower = identity.selfPowered; });
}

// The strings come from the device itself, so a text written shows before the reset.
UsbStatus SimCp210xMfg::readText(
    UsbHandle Handle, bool serialNumber, std::string& text, std::uint8_t& Length, bool ascii)
{
    std::lock_guard lock(bus_.mutex_);
    UsbStatus status;
    SimUsbBus::Device* device = devices_.opened(Handle, status);
    if (!device)
        return status;
    // Strings prefer the pending identity, so a text written shows before the reset.
    const SimUsbIdentity& identity = device->written.value_or(device->identity);
    const std::string& value = serialNumber ? identity.serialNumber : identity.product;
    text = ascii ? value : asciiToUtf16(value);
    // Length is the size of the string returned in bytes, truncated to 8 bits.
    Length = static_cast<std::uint8_t>(text.size());
    return usbstatus::Success;
}

UsbStatus SimCp210xMfg::writeText(UsbHandle Handle, bool serialNumber, const std::string& text, bool ascii)
{
    // Text that is not ASCII is taken as UTF-16 and converted before the checks.
    const std::string value = ascii ? text : utf16ToAscii(text);
    // UTF-16 input must have an even byte count, and the ASCII value must fit the limit for its
    // field; either failure returns InvalidParameter before the handle is looked up.
    if ((!ascii && text.size() % 2 != 0)
        || value.size() > (serialNumber ? MaxSerialNumberLength : MaxProductStringLength))
        return usbstatus::InvalidParameter;
    return write(
        Handle, [&](SimUsbIdentity& identity) { (serialNumber ? identity.serialNumber : identity.product) = value; });
}

UsbStatus SimCp210xMfg::CP210x_GetDeviceProductString(
    UsbHandle Handle, std::string& Product, std::uint8_t& Length, bool ConvertToASCII)
{
    return readText(Handle, false, Product, Length, ConvertToASCII);
}

UsbStatus SimCp210xMfg::CP210x_GetDeviceSerialNumber(
    UsbHandle Handle, std::string& SerialNumber, std::uint8_t& Length, bool ConvertToASCII)
{
    return readText(Handle, true, SerialNumber, Length, ConvertToASCII);
}

UsbStatus SimCp210xMfg::CP210x_SetVid(UsbHandle Handle, std::uint16_t Vid)
{
    return write(Handle, [&](SimUsbIdentity& identity) { identity.vid = Vid; });
}

UsbStatus SimCp210xMfg::CP210x_SetPid(UsbHandle Handle, std::uint16_t Pid)
{
    return write(Handle, [&](SimUsbIdentity& identity) { identity.pid = Pid; });
}

UsbStatus SimCp210xMfg::CP210x_SetDeviceVersion(UsbHandle Handle, std::uint16_t Version)
{
    return write(Handle, [&](SimUsbIdentity& identity) { identity.release = Version; });
}

UsbStatus SimCp210xMfg::CP210x_SetMaxPower(UsbHandle Handle, std::uint8_t MaxPower)
{
    return write(Handle, [&](SimUsbIdentity& identity) { identity.maxPower = MaxPower; });
}

UsbStatus SimCp210xMfg::CP210x_SetSelfPower(UsbHandle Handle, bool SelfPower)
{
    return write(Handle, [&](SimUsbIdentity& identity) { identity.selfPowered = SelfPower; });
}

UsbStatus SimCp210xMfg::CP210x_SetSerialNumber(UsbHandle Handle, const std::string& SerialNumber, bool IsStringASCII)
{
    return writeText(Handle, true, SerialNumber, IsStringASCII);
}

UsbStatus SimCp210xMfg::CP210x_SetProductString(UsbHandle Handle, const std::string& Product, bool IsStringASCII)
{
    return writeText(Handle, false, Product, IsStringASCII);
}

UsbStatus SimCp210xMfg::CP210x_Reset(UsbHandle Handle)
{
    // Only the port is read under the lock. resetDevice takes the bus's mutex itself, and that
    // mutex is not recursive, so calling it here under the lock would deadlock.
    int port = 0;
    {
        std::lock_guard lock(bus_.mutex_);
        UsbStatus status;
        if (!devices_.opened(Handle, status))
            return status;
        port = devices_.pluggingOf(Handle).port;
    }
    bus_.resetDevice(port);
    return usbstatus::Success;
}

} // namespace talvix
