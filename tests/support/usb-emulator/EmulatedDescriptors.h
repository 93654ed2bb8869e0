#pragma once
// The USB descriptors of an emulated CP210x: device and configuration descriptor (one
// interface of class 0xFF with bulk endpoints 0x81 and 0x01, 64 bytes each) and the string
// descriptors of manufacturer (1), product (2) and serial number (3), each present only when its
// text is not empty.

#include <cstdint>
#include <string>

#include "usb-emulator/EmulatedCp210x.h"

namespace talvix::test {

// The device descriptor followed by the configuration descriptor: sysfs's "descriptors".
std::string descriptorsAttribute(const Cp210xIdentity& identity);
// What GET_DESCRIPTOR (wValue, wIndex) returns; empty when the device would stall.
std::string descriptorFor(const Cp210xIdentity& identity, std::uint16_t value, std::uint16_t index);
// The UTF-16LE text of a string descriptor of length bytes; empty when it is not one.
std::string stringOfDescriptor(const unsigned char* descriptor, std::uint16_t length);
std::string asciiOf(const std::string& utf16);

} // namespace talvix::test
