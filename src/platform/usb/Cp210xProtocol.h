#pragma once
// The CP210x bridge's USB protocol as its public register documentation gives it: the vendor
// requests to its interface, its bulk endpoints and the identity writes to the device. Shared by
// the libusb back ends and the emulated chip of the tests.

#include <cstdint>

namespace talvix::cp210x {

inline constexpr std::uint16_t SiliconLabsVid = 0x10C4;
inline constexpr std::uint16_t VirtualComPid = 0xEA60;
inline constexpr std::uint16_t UsbXpressPid = 0xEA61;

inline constexpr std::uint8_t Interface = 0;
inline constexpr std::uint8_t BulkIn = 0x81;
inline constexpr std::uint8_t BulkOut = 0x01;
inline constexpr int PacketSize = 64;

// bmRequestType of the vendor requests: to or from the interface, and to the device.
inline constexpr std::uint8_t InterfaceOut = 0x41;
inline constexpr std::uint8_t InterfaceIn = 0xC1;
inline constexpr std::uint8_t DeviceOut = 0x40;

// Interface requests (bRequest).
inline constexpr std::uint8_t IFC_ENABLE = 0x00; // wValue 1 on, 0 off
inline constexpr std::uint8_t SET_LINE_CTL = 0x03; // wValue: stop bits 0-3, parity 4-7, data bits 8-15
inline constexpr std::uint8_t GET_LINE_CTL = 0x04;
inline constexpr std::uint8_t SET_MHS = 0x07; // DTR/RTS states and their write masks
inline constexpr std::uint8_t GET_COMM_STATUS = 0x10; // 19 bytes
inline constexpr std::uint8_t PURGE = 0x12;
inline constexpr std::uint8_t SET_FLOW = 0x13; // 16 bytes
inline constexpr std::uint8_t GET_BAUDRATE = 0x1D; // 4 bytes, little-endian
inline constexpr std::uint8_t SET_BAUDRATE = 0x1E; // 4 bytes, little-endian

inline constexpr std::uint16_t MhsDtr = 0x0001;
inline constexpr std::uint16_t MhsRts = 0x0002;
inline constexpr std::uint16_t MhsWriteDtr = 0x0100;
inline constexpr std::uint16_t MhsWriteRts = 0x0200;

inline constexpr std::uint16_t PurgeTransmit = 0x0005;
inline constexpr std::uint16_t PurgeReceive = 0x000A;

inline constexpr int CommStatusLength = 19;
inline constexpr int CommStatusRxQueueOffset = 8;
inline constexpr int CommStatusTxQueueOffset = 12;
inline constexpr int FlowLength = 16;

// SET_FLOW: ulControlHandshake bits (DTR mode in bits 0-1, input handshakes) and ulFlowReplace
// bits (XON/XOFF, RTS mode in bits 6-7). Modes of an output line: 0 inactive, 1 active, 2 flow.
inline constexpr std::uint32_t FlowCtsHandshake = 0x08;
inline constexpr std::uint32_t FlowDsrHandshake = 0x10;
inline constexpr std::uint32_t FlowDcdHandshake = 0x20;
inline constexpr std::uint32_t FlowAutoTransmit = 0x01;
inline constexpr std::uint32_t FlowAutoReceive = 0x02;
inline constexpr int FlowRtsShift = 6;

// Identity writes: a device request with bRequest 0xFF and the item in wValue; numbers travel
// in wIndex, texts as a USB string descriptor in the data stage.
inline constexpr std::uint8_t VENDOR_SPECIFIC = 0xFF;
inline constexpr std::uint16_t WriteVid = 0x3701;
inline constexpr std::uint16_t WritePid = 0x3702;
inline constexpr std::uint16_t WriteProduct = 0x3703;
inline constexpr std::uint16_t WriteSerial = 0x3704;
inline constexpr std::uint16_t WriteAttributes = 0x3705; // 0x80 bus powered, 0xC0 self powered
inline constexpr std::uint16_t WriteMaxPower = 0x3706; // mA / 2
inline constexpr std::uint16_t WriteRelease = 0x3707; // bcdDevice

inline constexpr std::uint8_t BusPowered = 0x80;
inline constexpr std::uint8_t SelfPowered = 0x40;

} // namespace talvix::cp210x
