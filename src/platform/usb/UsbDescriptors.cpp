/*
 * Converts USB string descriptors between device bytes and text. Reading checks the reply's header
 * before keeping its UTF-16LE body, the conversions map one character to two bytes, and building a
 * descriptor puts the length and type bytes in front.
 */
#include "platform/usb/UsbDescriptors.h"

namespace talvix {

namespace {
constexpr std::uint8_t StringType = 3;
} // namespace

int readStringDescriptor(libusb_device_handle* handle, std::uint8_t index, std::string& utf16)
{
    utf16.clear();
    if (index == 0)
        return 0;
    unsigned char buffer[255];
    const int length = libusb_get_string_descriptor(handle, index, UsEnglish, buffer, sizeof buffer);
    if (length < 0)
        return length;
    // A device that answers with a wrong type or a length beyond what arrived sent no string.
    if (length < 2 || buffer[1] != StringType || buffer[0] > length || buffer[0] % 2 != 0)
        return LIBUSB_ERROR_IO;
    utf16.assign(reinterpret_cast<const char*>(buffer) + 2, buffer[0] - 2u);
    return 0;
}

std::string utf16ToAscii(std::string_view utf16)
{
    std::string text;
    // A trailing odd byte is dropped.
    for (std::size_t i = 0; i + 1 < utf16.size(); i += 2) {
        const unsigned unit = static_cast<unsigned char>(utf16[i]) | static_cast<unsigned char>(utf16[i + 1]) << 8;
        text += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
    return text;
}

std::string asciiToUtf16(std::string_view ascii)
{
    std::string utf16;
    for (char c : ascii) {
        utf16 += c;
        utf16 += '\0';
    }
    return utf16;
}

std::string stringDescriptor(std::string_view utf16)
{
    // At most 253 bytes of text, so the length byte (text plus 2) stays within 255. Example: "AB"
    // as UTF-16LE gives the bytes 6, 3, 'A', 0, 'B', 0.
    if (utf16.size() > 253 || utf16.size() % 2 != 0)
        return {};
    std::string descriptor { static_cast<char>(utf16.size() + 2), static_cast<char>(StringType) };
    descriptor += utf16;
    return descriptor;
}

} // namespace talvix
