#pragma once
// What the system tells about the serial devices present: for each device (by its resolved
// path) a description and, for USB adapters, maker, product, serial number and USB ids
// (libserialport), and the stable names under /dev/serial/by-id that lead to it.

#include <map>
#include <string>
#include <vector>

namespace talvix {

struct SerialPortDetails {
    std::string description;
    std::string usbManufacturer;
    std::string usbProduct;
    std::string usbSerial;
    int usbVendorId = -1; // -1: not a USB device
    int usbProductId = -1;
    std::vector<std::string> byIdNames; // file names in /dev/serial/by-id
};

// Keyed by the device's resolved path ("/dev/ttyUSB0").
std::map<std::string, SerialPortDetails> ListSerialPortDetails(const std::string& byIdFolder = "/dev/serial/by-id");

// The path with every symbolic link resolved; the path itself when it cannot be resolved.
std::string ResolvedDevicePath(const std::string& path);

} // namespace talvix
