#pragma once
// A CP210x bridge emulated under umockdev, for testing the real libusb code without hardware.
//
// The chip answers the usbfs requests libusb makes through umockdev's ioctl handler and is as
// strict as the kernel and the chip: interface requests and bulk transfers fail with EBUSY while
// the kernel's cp210x driver holds the interface; vendor requests must have the documented
// request type, index and length, or they stall; bulk data flows only while the interface is
// enabled; identity writes (0x37xx) take effect when the device is reset,
// which then fails with ENODEV and the device enumerates anew under its new identity (same port,
// next device address). Unplugging ends every transfer in flight with ESHUTDOWN and every later
// request with ENODEV.
//
// The bulk side is a byte pipe: what the host writes goes to the attached terminal (a simulated
// terminal of src/sim, on the loop thread) or, without one, waits in hostWrites(); what the
// terminal sends, or send() gives, is what the host reads, gathered per turn of the loop. The
// device node is a FIFO that holds data (so poll() does not report it writable) while no transfer
// is ready to be reaped, so an idle libusb event thread sleeps instead of spinning.
//
// Every member is thread-safe; umockdev calls the handler on its own thread.

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/EventLoop.h"

struct _UMockdevTestbed;

namespace talvix {
namespace sim {
class SimTerminal;
}

namespace test {

class UsbEmulator;

struct Cp210xIdentity {
    std::uint16_t vid = 0x10C4;
    std::uint16_t pid = 0xEA61;
    std::string manufacturer = "Silicon Labs";
    std::string product;
    std::string serialNumber;
    std::uint16_t release = 0x0100;
    std::uint8_t maxPower = 50; // units of 2 mA
    bool selfPowered = false;
    bool operator==(const Cp210xIdentity&) const = default;
};

// One identity write as the chip received it: the item (wValue), the number (wIndex) and the
// data stage (the string descriptor of a text); refused when the chip stalled it.
struct IdentityWrite {
    std::uint16_t item = 0;
    std::uint16_t index = 0;
    std::string data;
    bool refused = false;
    bool operator==(const IdentityWrite&) const = default;
};

class EmulatedCp210x {
public:
    ~EmulatedCp210x();
    EmulatedCp210x(const EmulatedCp210x&) = delete;
    EmulatedCp210x& operator=(const EmulatedCp210x&) = delete;

    int port() const { return port_; }
    // The identity the device enumerated with; after a reset with identity writes, the new one.
    Cp210xIdentity identity() const;
    // Written since the device enumerated, effective at the next reset.
    Cp210xIdentity writtenIdentity() const;
    bool present() const;
    // The device's current node, "/dev/bus/usb/001/005".
    std::string devnode() const;
    int enumerations() const;

    // The chip's state as the host set it.
    bool kernelDriverBound() const;
    bool enabled() const;
    std::uint32_t baudRate() const;
    std::uint16_t lineControl() const;
    std::uint16_t modemLines() const; // DTR 0x0001, RTS 0x0002
    std::string flow() const; // the 16 bytes of the last SET_FLOW
    int purges() const;

    // Identity writes stall, as on a chip whose programmable memory is locked.
    void refuseIdentityWrites(bool refuse);
    // Identity writes of one item (cp210x::WriteSerial ...) stall.
    void refuseIdentityWrite(std::uint16_t item, bool refuse = true);
    // Every identity write request since the device was made, in order.
    std::vector<IdentityWrite> identityWrites() const;

    // The bulk side. Without a terminal, the host's bytes collect for hostWrites().
    void attach(sim::SimTerminal* terminal);
    void send(const std::string& bytes);
    std::string hostWrites();

private:
    friend class UsbEmulator;
    struct Node;
    struct Urb;

    // A URB status and the length of the data stage.
    struct ControlOutcome {
        int status = 0;
        int length = 0;
    };

    EmulatedCp210x(UsbEmulator& emulator, EventLoop& loop, int port, Cp210xIdentity identity);
    // Adds the device to the test bed under a new address, as it is now; removes it.
    void enumerate(_UMockdevTestbed* testbed, const std::string& root, int address);
    void remove(_UMockdevTestbed* testbed);
    static int onIoctl(void* handler, void* client, void* self);
    int handleIoctl(Node& node, void* client);
    // Under mutex_: a control request on the default pipe; data is the data stage.
    ControlOutcome interfaceRequest(const unsigned char* setup, unsigned char* data);
    ControlOutcome deviceRequest(const unsigned char* setup, unsigned char* data);
    // Copies an answer into the data stage, as much as the host asked for (length).
    static ControlOutcome answer(std::uint16_t length, unsigned char* data, const std::string& bytes);
    // Under mutex_.
    void deliverToHost();
    void signalReapable(Node& node);
    void toTerminal(std::string bytes);

    UsbEmulator& emulator_;
    EventLoop& loop_;
    const int port_;
    mutable std::mutex mutex_;
    Cp210xIdentity identity_;
    Cp210xIdentity written_;
    bool refuseWrites_ = false;
    std::set<std::uint16_t> refusedItems_;
    std::vector<IdentityWrite> identityWrites_;
    bool bound_ = true;
    void* claimedBy_ = nullptr;
    bool enabled_ = false;
    std::uint32_t baud_ = 9600;
    std::uint16_t lineControl_ = 0x0800;
    std::uint16_t modemLines_ = 0;
    std::string flow_;
    int purges_ = 0;
    int enumerations_ = 0;
    std::string toHost_;
    bool deliveryPending_ = false;
    std::string hostWrites_;
    sim::SimTerminal* terminal_ = nullptr;
    std::shared_ptr<Node> node_; // the present enumeration, null while unplugged
    std::vector<std::shared_ptr<Node>> retired_; // earlier ones, answering ENODEV while clients hold them
    std::shared_ptr<bool> alive_;
};

} // namespace test
} // namespace talvix
