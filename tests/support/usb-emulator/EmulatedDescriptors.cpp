/*
 * Builds the byte strings of the USB descriptors that an emulated CP210x presents, all from one
 * Cp210xIdentity. descriptorsAttribute joins the device and configuration descriptors, and
 * descriptorFor answers a GET_DESCRIPTOR request, returning an empty string where the device
 * stalls. String descriptors carry their text as one UTF-16LE code unit per byte.
 * stringOfDescriptor and asciiOf do the reverse: they check a received string descriptor and turn
 * its text back into ASCII.
 */
#include "usb-emulator/EmulatedDescriptors.h"

#include "platform/usb/Cp210xProtocol.h"

namespace talvix::test {

namespace {

// String descriptor indices. The device and interface descriptors point at these, or at 0 when the
// text is empty.
constexpr std::uint8_t Manufacturer = 1;
constexpr std::uint8_t Product = 2;
constexpr std::uint8_t SerialNumber = 3;
// The only language ID that the emulated device offers.
constexpr std::uint16_t UsEnglish = 0x0409;

// USB fields are little-endian, so 0x0110 gives low byte 0x10 here and high byte 0x01 in hi().
char lo(unsigned value)
{
    return static_cast<char>(value & 0xFF);
}

char hi(unsigned value)
{
    return static_cast<char>(value >> 8 & 0xFF);
}

std::string deviceDescriptor(const Cp210xIdentity& id)
{
    // 18 bytes, type 1, USB 1.10, class left to the interface, 64-byte control packets, then VID,
    // PID and release, the three string indices (0 where the text is empty) and one configuration.
    return { 18, 1, lo(0x0110), hi(0x0110), 0, 0, 0, 64, lo(id.vid), hi(id.vid), lo(id.pid), hi(id.pid), lo(id.release),
        hi(id.release), static_cast<char>(id.manufacturer.empty() ? 0 : Manufacturer),
        static_cast<char>(id.product.empty() ? 0 : Product),
        static_cast<char>(id.serialNumber.empty() ? 0 : SerialNumber), 1 };
}

std::string configDescriptor(const Cp210xIdentity& id)
{
    // The bus-powered bit is always set; the self-powered bit is added only when the identity asks
    // for it.
    const char attributes = static_cast<char>(cp210x::BusPowered | (id.selfPowered ? cp210x::SelfPowered : 0));
    // Total length 32 = 9 (configuration) + 9 (interface) + 7 + 7 (two bulk endpoints of 64
    // bytes), for one configuration with one vendor-class (0xFF) interface.
    return { 9, 2, 32, 0, 1, 1, 0, attributes, static_cast<char>(id.maxPower), // configuration
        9, 4, 0, 0, 2, static_cast<char>(0xFF), 0, 0, static_cast<char>(id.product.empty() ? 0 : Product), // interface
        7, 5, static_cast<char>(cp210x::BulkIn), 2, 64, 0, 0, // endpoints
        7, 5, static_cast<char>(cp210x::BulkOut), 2, 64, 0, 0 };
}

std::string stringDescriptorOf(const std::string& text)
{
    // Length is 2 header bytes plus 2 per character, so "S-77" gives 10.
    std::string descriptor { static_cast<char>(2 + 2 * text.size()), 3 };
    for (char c : text) {
        descriptor += c;
        // Each byte becomes one code unit whose high byte is zero.
        descriptor += '\0';
    }
    return descriptor;
}

} // namespace

std::string descriptorsAttribute(const Cp210xIdentity& identity)
{
    return deviceDescriptor(identity) + configDescriptor(identity);
}

std::string descriptorFor(const Cp210xIdentity& identity, std::uint16_t value, std::uint16_t index)
{
    // wValue holds the descriptor type in its high byte and the index in its low byte.
    const int type = value >> 8;
    const int number = value & 0xFF;
    if (type == 1 && number == 0 && index == 0)
        return deviceDescriptor(identity);
    if (type == 2 && number == 0 && index == 0)
        return configDescriptor(identity);
    // Any other type, or a device or configuration request with a nonzero index, stalls.
    if (type != 3)
        return {};
    // Index 0 of the string type is the list of languages, which here has only US English.
    if (number == 0)
        return { 4, 3, lo(UsEnglish), hi(UsEnglish) };
    // A request in any other language stalls.
    if (index != UsEnglish)
        return {};
    const std::string* text = number == Manufacturer ? &identity.manufacturer
        : number == Product                          ? &identity.product
        : number == SerialNumber                     ? &identity.serialNumber
                                                     : nullptr;
    // An unknown index, or a string whose text is empty, stalls as well.
    return text && !text->empty() ? stringDescriptorOf(*text) : std::string();
}

std::string stringOfDescriptor(const unsigned char* descriptor, std::uint16_t length)
{
    // The length byte must match the buffer length, the type must be 3, and the text must be whole
    // code units.
    if (length < 2 || descriptor[0] != length || descriptor[1] != 3 || length % 2 != 0)
        return {};
    return std::string(reinterpret_cast<const char*>(descriptor) + 2, length - 2u);
}

std::string asciiOf(const std::string& utf16)
{
    std::string text;
    // Goes through code units in pairs; a trailing odd byte is dropped, and any unit outside ASCII
    // becomes '?'.
    for (std::size_t i = 0; i + 1 < utf16.size(); i += 2)
        text += utf16[i + 1] == 0 && static_cast<unsigned char>(utf16[i]) < 0x80 ? utf16[i] : '?';
    return text;
}

} // namespace talvix::test
