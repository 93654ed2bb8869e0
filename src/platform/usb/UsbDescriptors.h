#pragma once
// USB string descriptors as bytes: reading one from a device, converting its UTF-16LE text and
// building one to write. A string descriptor is its length byte, the type 3 and the text in
// UTF-16LE, at most 255 bytes in all.

#include <libusb.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace talvix {

inline constexpr std::uint16_t UsEnglish = 0x0409;

// The text of string index (UTF-16LE bytes) into utf16; a libusb error code, 0 when read. Index 0
// (the device has no such string) gives an empty text.
int readStringDescriptor(libusb_device_handle* handle, std::uint8_t index, std::string& utf16);
// One byte per character; characters beyond ASCII become '?'.
std::string utf16ToAscii(std::string_view utf16);
// ASCII text as UTF-16LE bytes.
std::string asciiToUtf16(std::string_view ascii);
// The descriptor for a text already in UTF-16LE; empty when it does not fit 255 bytes.
std::string stringDescriptor(std::string_view utf16);

} // namespace talvix
