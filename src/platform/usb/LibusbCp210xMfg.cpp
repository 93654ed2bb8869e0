/*
 * Implements Cp210xMfgApi on libusb. Cp210xDeviceList holds the listing that GetNumDevices
 * refreshes, and later device numbers refer to it. Open reads a listed device's device descriptor
 * and first configuration descriptor, opens the device, and records it in open_ under a number
 * from a counter. Every public call takes mutex_. The getters read that record, while string reads
 * and identity writes go to the device as control transfers. After Reset the record stays in open_
 * marked reset, so every call except Close returns DeviceGone until the handle is closed.
 */
#include "platform/usb/LibusbCp210xMfg.h"

#include "platform/usb/Cp210xProtocol.h"
#include "platform/usb/LibusbStatus.h"
#include "platform/usb/UsbDescriptors.h"

namespace talvix {

namespace {
// Identity writes go to the chip's programmable memory, which takes longer than a register.
constexpr unsigned IdentityWriteTimeoutMs = 1000;
} // namespace

LibusbCp210xMfg::LibusbCp210xMfg(std::shared_ptr<LibusbSession> session)
    : session_(std::move(session))
{ }

// Handles still open are closed here, before the session_ member is released, so libusb_close runs
// while the context still exists if this object holds its last reference.
LibusbCp210xMfg::~LibusbCp210xMfg()
{
    for (auto& [handle, device] : open_)
        libusb_close(device.handle);
}

UsbStatus LibusbCp210xMfg::CP210x_GetNumDevices(std::uint32_t& NumDevices)
{
    std::lock_guard lock(mutex_);
    // Both product ids are listed, so a bridge in either mode gets a device number.
    return devices_.refresh(*session_, { cp210x::VirtualComPid, cp210x::UsbXpressPid }, NumDevices);
}

UsbStatus LibusbCp210xMfg::CP210x_GetProductString(
    std::uint32_t DeviceNum, std::string& Product, UsbDeviceString Options)
{
    std::lock_guard lock(mutex_);
    return devices_.text(DeviceNum, Options, Product);
}

UsbStatus LibusbCp210xMfg::CP210x_Open(std::uint32_t DeviceNum, UsbHandle& Handle)
{
    std::lock_guard lock(mutex_);
    // Handle is cleared first, so every failure below leaves it at 0.
    Handle = 0;
    const Cp210xListing* listing = devices_.at(DeviceNum);
    if (!listing)
        return usbstatus::DeviceNotFound;
    OpenDevice device;
    if (libusb_get_device_descriptor(listing->device, &device.descriptor) != 0)
        return usbstatus::SystemError;
    libusb_config_descriptor* config = nullptr;
    // A configuration descriptor that cannot be read is tolerated; attributes and maxPower then
    // stay 0, so GetSelfPower reports false and GetMaxPower reports 0.
    if (libusb_get_config_descriptor(listing->device, 0, &config) == 0) {
        device.attributes = config->bmAttributes;
        device.maxPower = config->MaxPower;
        libusb_free_config_descriptor(config);
    }
    const int result = libusb_open(listing->device, &device.handle);
    if (result != 0)
        return statusOfLibusb(result);
    // Numbers start at 1 and only grow, so 0 is never a valid handle and a closed handle's number
    // is not given out again by this object.
    Handle = nextHandle_++;
    open_.emplace(Handle, device);
    return usbstatus::Success;
}

UsbStatus LibusbCp210xMfg::CP210x_Close(UsbHandle Handle)
{
    std::lock_guard lock(mutex_);
    const auto it = open_.find(Handle);
    if (it == open_.end())
        return usbstatus::InvalidHandle;
    libusb_close(it->second.handle);
    open_.erase(it);
    return usbstatus::Success;
}

LibusbCp210xMfg::OpenDevice* LibusbCp210xMfg::find(UsbHandle Handle, UsbStatus& status)
{
    const auto it = open_.find(Handle);
    if (it == open_.end()) {
        status = usbstatus::InvalidHandle;
        return nullptr;
    }
    // A device after Reset is refused with DeviceGone, so a caller cannot keep talking to a device
    // that has enumerated anew.
    if (it->second.reset) {
        status = usbstatus::DeviceGone;
        return nullptr;
    }
    status = usbstatus::Success;
    return &it->second;
}

UsbStatus LibusbCp210xMfg::CP210x_GetDeviceVid(UsbHandle Handle, std::uint16_t& Vid)
{
    std::lock_guard lock(mutex_);
    UsbStatus status;
    if (OpenDevice* device = find(Handle, status))
        Vid = device->descriptor.idVendor;
    return status;
}

UsbStatus LibusbCp210xMfg::CP210x_GetDevicePid(UsbHandle Handle, std::uint16_t& Pid)
{
    std::lock_guard lock(mutex_);
    UsbStatus status;
    if (OpenDevice* device = find(Handle, status))
        Pid = device->descriptor.idProduct;
    return status;
}

UsbStatus LibusbCp210xMfg::CP210x_GetDeviceVersion(UsbHandle Handle, std::uint16_t& Version)
{
    std::lock_guard lock(mutex_);
    UsbStatus status;
    if (OpenDevice* device = find(Handle, status))
        Version = device->descriptor.bcdDevice;
    return status;
}

UsbStatus LibusbCp210xMfg::CP210x_GetMaxPower(UsbHandle Handle, std::uint8_t& MaxPower)
{
    std::lock_guard lock(mutex_);
    UsbStatus status;
    if (OpenDevice* device = find(Handle, status))
        MaxPower = device->maxPower;
    return status;
}

UsbStatus LibusbCp210xMfg::CP210x_GetSelfPower(UsbHandle Handle, bool& SelfPower)
{
    std::lock_guard lock(mutex_);
    UsbStatus status;
    if (OpenDevice* device = find(Handle, status))
        SelfPower = (device->attributes & cp210x::SelfPowered) != 0;
    return status;
}

UsbStatus LibusbCp210xMfg::CP210x_GetDeviceProductString(
    UsbHandle Handle, std::string& Product, std::uint8_t& Length, bool ConvertToASCII)
{
    return readString(Handle, false, Product, Length, ConvertToASCII);
}

UsbStatus LibusbCp210xMfg::CP210x_GetDeviceSerialNumber(
    UsbHandle Handle, std::string& SerialNumber, std::uint8_t& Length, bool ConvertToASCII)
{
    return readString(Handle, true, SerialNumber, Length, ConvertToASCII);
}

UsbStatus LibusbCp210xMfg::readString(
    UsbHandle Handle, bool serialNumber, std::string& text, std::uint8_t& Length, bool ascii)
{
    std::lock_guard lock(mutex_);
    UsbStatus status;
    OpenDevice* device = find(Handle, status);
    if (!device)
        return status;
    std::string utf16;
    // The serial number or the product string is read by the string index in the device descriptor
    // captured at Open.
    const std::uint8_t index = serialNumber ? device->descriptor.iSerialNumber : device->descriptor.iProduct;
    const int result = readStringDescriptor(device->handle, index, utf16);
    if (result != 0)
        return statusOfLibusb(result);
    text = ascii ? utf16ToAscii(utf16) : utf16;
    // The cast takes the size modulo 256. When ascii is false, the size counts the UTF-16 bytes,
    // two for each character.
    Length = static_cast<std::uint8_t>(text.size());
    return usbstatus::Success;
}

UsbStatus LibusbCp210xMfg::writeNumber(UsbHandle Handle, std::uint16_t item, std::uint16_t value)
{
    std::lock_guard lock(mutex_);
    UsbStatus status;
    OpenDevice* device = find(Handle, status);
    if (!device)
        return status;
    const int result = libusb_control_transfer(
        device->handle, cp210x::DeviceOut, cp210x::VENDOR_SPECIFIC, item, value, nullptr, 0, IdentityWriteTimeoutMs);
    return result < 0 ? statusOfLibusb(result) : usbstatus::Success;
}

UsbStatus LibusbCp210xMfg::writeText(
    UsbHandle Handle, std::uint16_t item, const std::string& text, bool ascii, std::size_t maxLength)
{
    // Text that is not ASCII must already be UTF-16 bytes, so an odd byte count is rejected.
    // maxLength counts characters: a 10-character ASCII serial becomes 20 bytes, which is 10
    // characters.
    const std::string utf16 = ascii ? asciiToUtf16(text) : text;
    if (utf16.size() % 2 != 0 || utf16.size() / 2 > maxLength)
        return usbstatus::InvalidParameter;
    // The descriptor is built before the lock is taken, because building it touches no shared
    // state.
    std::string descriptor = stringDescriptor(utf16);
    std::lock_guard lock(mutex_);
    UsbStatus status;
    OpenDevice* device = find(Handle, status);
    if (!device)
        return status;
    const int result = libusb_control_transfer(device->handle, cp210x::DeviceOut, cp210x::VENDOR_SPECIFIC, item, 0,
        reinterpret_cast<unsigned char*>(descriptor.data()), static_cast<std::uint16_t>(descriptor.size()),
        IdentityWriteTimeoutMs);
    if (result < 0)
        return statusOfLibusb(result);
    // A data stage shorter than the descriptor is reported as IoError, because the chip would then
    // hold a cut string.
    return result == static_cast<int>(descriptor.size()) ? usbstatus::Success : usbstatus::IoError;
}

UsbStatus LibusbCp210xMfg::CP210x_SetVid(UsbHandle Handle, std::uint16_t Vid)
{
    return writeNumber(Handle, cp210x::WriteVid, Vid);
}

UsbStatus LibusbCp210xMfg::CP210x_SetPid(UsbHandle Handle, std::uint16_t Pid)
{
    return writeNumber(Handle, cp210x::WritePid, Pid);
}

UsbStatus LibusbCp210xMfg::CP210x_SetDeviceVersion(UsbHandle Handle, std::uint16_t Version)
{
    return writeNumber(Handle, cp210x::WriteRelease, Version);
}

UsbStatus LibusbCp210xMfg::CP210x_SetMaxPower(UsbHandle Handle, std::uint8_t MaxPower)
{
    return writeNumber(Handle, cp210x::WriteMaxPower, MaxPower);
}

UsbStatus LibusbCp210xMfg::CP210x_SetSelfPower(UsbHandle Handle, bool SelfPower)
{
    // The bus-powered bit is always written: true writes 0xC0 and false writes 0x80.
    return writeNumber(
        Handle, cp210x::WriteAttributes, SelfPower ? cp210x::BusPowered | cp210x::SelfPowered : cp210x::BusPowered);
}

UsbStatus LibusbCp210xMfg::CP210x_SetSerialNumber(UsbHandle Handle, const std::string& SerialNumber, bool IsStringASCII)
{
    return writeText(Handle, cp210x::WriteSerial, SerialNumber, IsStringASCII, MaxSerialNumberLength);
}

UsbStatus LibusbCp210xMfg::CP210x_SetProductString(UsbHandle Handle, const std::string& Product, bool IsStringASCII)
{
    return writeText(Handle, cp210x::WriteProduct, Product, IsStringASCII, MaxProductStringLength);
}

UsbStatus LibusbCp210xMfg::CP210x_Reset(UsbHandle Handle)
{
    std::lock_guard lock(mutex_);
    UsbStatus status;
    OpenDevice* device = find(Handle, status);
    if (!device)
        return status;
    const int result = libusb_reset_device(device->handle);
    // A device whose identity changed comes back as another device: libusb cannot find it again.
    if (result != 0 && result != LIBUSB_ERROR_NOT_FOUND)
        return statusOfLibusb(result);
    // The record is kept but marked, so find refuses it from now on and the caller must still
    // Close the handle.
    device->reset = true;
    return usbstatus::Success;
}

} // namespace talvix
