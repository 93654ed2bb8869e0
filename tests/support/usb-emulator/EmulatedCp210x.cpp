/*
 * Emulates a CP210x USB-serial bridge in a umockdev test bed by answering the usbfs ioctls that
 * libusb issues on a FIFO device node. enumerate() builds a Node for each enumeration (FIFO, ioctl
 * handler, sysfs attributes and udev device) and installs it as node_; remove() marks it gone and
 * moves it to retired_. umockdev calls onIoctl on its own thread, and onIoctl forwards to
 * handleIoctl under mutex_. There, control URBs are answered at once by interfaceRequest or
 * deviceRequest, bulk OUT data goes to the terminal or hostWrites_, and bulk IN URBs wait in
 * pendingIn until send() fills toHost_ and a posted loop task delivers it. Completed URBs wait in
 * reapable for their client, and signalReapable keeps the FIFO's fill state in step so poll()
 * wakes libusb only when one is ready.
 */
#include "usb-emulator/EmulatedCp210x.h"

#include <fcntl.h>
#include <linux/usb/ch9.h>
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>
#include <umockdev.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "platform/usb/Cp210xProtocol.h"
#include "sim/SimTerminal.h"
#include "usb-emulator/EmulatedDescriptors.h"
#include "usb-emulator/UsbEmulator.h"

namespace talvix::test {

using namespace cp210x;

// A submitted transfer: the client that sent it, umockdev's view of its usbdevfs_urb, and the
// resolved view of its data buffer. Copies in the deques share the same GObjects, so the
// references taken when the URB is queued must be dropped once, by release().
struct EmulatedCp210x::Urb {
    UMockdevIoctlClient* client = nullptr; // referenced
    UMockdevIoctlData* data = nullptr; // the usbdevfs_urb, referenced
    UMockdevIoctlData* buffer = nullptr; // owned by data

    // Reinterprets the resolved argument bytes as the kernel's URB struct, so finish() writes
    // status and length into the URB data umockdev holds for the client.
    usbdevfs_urb& urb() const { return *reinterpret_cast<usbdevfs_urb*>(data->data); }
    // status is 0 or a negative errno, as usbfs reports it; length is the count of bytes moved,
    // e.g. a SET_BAUDRATE control URB finishes with 0 and 4.
    void finish(int status, int length) const
    {
        urb().status = status;
        urb().actual_length = length;
    }
    // Drops the one reference to data and one to client taken at queueing; call it exactly once
    // per queued Urb, after reaping or on destruction.
    void release() const
    {
        g_object_unref(data);
        g_object_unref(client);
    }
};

// One enumeration of the device: its address, node and ioctl handler, and the transfers of the
// clients that opened that node.
struct EmulatedCp210x::Node {
    EmulatedCp210x* owner = nullptr;
    // The device address; it gives the devnode path and the devnum and dev attributes.
    int address = 0;
    std::string devnode;
    std::string syspath;
    // The umockdev object that receives this node's ioctls through onIoctl.
    UMockdevIoctlBase* handler = nullptr;
    // A read-write descriptor on the FIFO at the node path, used only to fill or drain it so
    // poll() reports the node's state.
    int fifo = -1;
    // Mirrors whether fill() was last applied, so signalReapable touches the FIFO only on a
    // change.
    bool fifoFull = false;
    // Set by a reset under a new identity or by remove(); afterwards every request except a reap
    // fails with ENODEV.
    bool gone = false;
    // Bulk IN URBs waiting for bytes for the host, in submission order.
    std::deque<Urb> pendingIn;
    // Completed URBs not yet reaped, in completion order; a reap takes the first one belonging to
    // the asking client.
    std::deque<Urb> reapable;

    // Releases the references of transfers never reaped, then the handler and the FIFO; it runs
    // when the last shared_ptr to the node goes.
    ~Node()
    {
        for (const Urb& urb : pendingIn)
            urb.release();
        for (const Urb& urb : reapable)
            urb.release();
        if (handler)
            g_object_unref(handler);
        if (fifo >= 0)
            ::close(fifo);
    }
};

namespace {

// usbfs reports a stalled endpoint as -EPIPE in the URB status.
constexpr int Stall = -EPIPE;
// Every emulated device sits on bus 1; it sets the node path, busnum and the dev minor.
constexpr int Bus = 1;

// Formats as sysfs ID attributes are: four lowercase, zero-padded hex digits, e.g. 0x10C4 gives
// "10c4".
std::string hex4(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04x", value);
    return text;
}
// The usbfs capability bits reported by GET_CAPABILITIES; libusb decides from them how it splits
// and ends bulk transfers.
constexpr std::uint32_t Capabilities
    = USBDEVFS_CAP_ZERO_PACKET | USBDEVFS_CAP_BULK_CONTINUATION | USBDEVFS_CAP_NO_PACKET_SIZE_LIM;

// Reads a little-endian 16-bit field as in a setup packet, e.g. bytes 0x40 0x00 give 64.
std::uint16_t le16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// The FIFO's readiness for writing is what poll() reports to libusb: filled up, it is not ready.
void fill(int fifo)
{
    // The FIFO is non-blocking, so the loop ends when write() fails on the full pipe, sized to
    // 4096 bytes in enumerate().
    static const char zeros[4096] {};
    while (::write(fifo, zeros, sizeof zeros) > 0) { }
}

// Empties the FIFO so it becomes writable again, which poll() reports to libusb as a transfer
// ready to reap.
void drain(int fifo)
{
    char buffer[4096];
    while (::read(fifo, buffer, sizeof buffer) > 0) { }
}

} // namespace

// written_ starts equal to identity_, so a reset before any identity write keeps the device in
// place; alive_ is shared with every callback posted to the loop.
EmulatedCp210x::EmulatedCp210x(UsbEmulator& emulator, EventLoop& loop, int port, Cp210xIdentity identity)
    : emulator_(emulator)
    , loop_(loop)
    , port_(port)
    , identity_(identity)
    , written_(identity)
    , alive_(std::make_shared<bool>(true))
{ }

// The terminal may already be gone: what it still holds of this device checks alive_.
EmulatedCp210x::~EmulatedCp210x()
{
    *alive_ = false;
}

// Each accessor copies under mutex_, because umockdev's thread changes this state while the test
// reads it.
Cp210xIdentity EmulatedCp210x::identity() const
{
    std::lock_guard lock(mutex_);
    return identity_;
}

Cp210xIdentity EmulatedCp210x::writtenIdentity() const
{
    std::lock_guard lock(mutex_);
    return written_;
}

bool EmulatedCp210x::present() const
{
    std::lock_guard lock(mutex_);
    return node_ != nullptr;
}

std::string EmulatedCp210x::devnode() const
{
    std::lock_guard lock(mutex_);
    return node_ ? node_->devnode : std::string();
}

int EmulatedCp210x::enumerations() const
{
    std::lock_guard lock(mutex_);
    return enumerations_;
}

bool EmulatedCp210x::kernelDriverBound() const
{
    std::lock_guard lock(mutex_);
    return bound_;
}

bool EmulatedCp210x::enabled() const
{
    std::lock_guard lock(mutex_);
    return enabled_;
}

std::uint32_t EmulatedCp210x::baudRate() const
{
    std::lock_guard lock(mutex_);
    return baud_;
}

std::uint16_t EmulatedCp210x::lineControl() const
{
    std::lock_guard lock(mutex_);
    return lineControl_;
}

std::uint16_t EmulatedCp210x::modemLines() const
{
    std::lock_guard lock(mutex_);
    return modemLines_;
}

std::string EmulatedCp210x::flow() const
{
    std::lock_guard lock(mutex_);
    return flow_;
}

int EmulatedCp210x::purges() const
{
    std::lock_guard lock(mutex_);
    return purges_;
}

// Checked in deviceRequest before a write is applied; a refused request is still recorded in
// identityWrites_, marked refused.
void EmulatedCp210x::refuseIdentityWrites(bool refuse)
{
    std::lock_guard lock(mutex_);
    refuseWrites_ = refuse;
}

// Keyed by the write's wValue; the set makes refusing or allowing twice harmless.
void EmulatedCp210x::refuseIdentityWrite(std::uint16_t item, bool refuse)
{
    std::lock_guard lock(mutex_);
    if (refuse)
        refusedItems_.insert(item);
    else
        refusedItems_.erase(item);
}

std::vector<IdentityWrite> EmulatedCp210x::identityWrites() const
{
    std::lock_guard lock(mutex_);
    return identityWrites_;
}

// The terminal's send callback captures alive_, so bytes it sends after this device is destroyed
// are dropped. Passing null detaches, and host bytes then collect in hostWrites_.
void EmulatedCp210x::attach(sim::SimTerminal* terminal)
{
    std::lock_guard lock(mutex_);
    terminal_ = terminal;
    if (terminal)
        terminal->setSend([this, alive = alive_](const std::string& bytes) {
            if (*alive)
                send(bytes);
        });
}

void EmulatedCp210x::send(const std::string& bytes)
{
    std::lock_guard lock(mutex_);
    // A chip whose UART is off passes nothing on.
    if (!node_ || !enabled_)
        return;
    // Bytes gather even while no IN URB waits; deliverToHost hands them out as URBs arrive.
    toHost_ += bytes;
    // Like the chip, which answers the host's next IN token with all it has gathered, bytes sent
    // back to back leave in one transfer: the delivery waits for the loop's next turn.
    if (std::exchange(deliveryPending_, true))
        return;
    // On the loop thread. Clearing deliveryPending_ under the lock lets the next send() post
    // again. E.g. send("a") and send("b") before the loop turns leave "ab" in toHost_ with one
    // post, so one URB gets 2 bytes.
    loop_.post([this, alive = alive_] {
        if (!*alive)
            return;
        std::lock_guard deliveryLock(mutex_);
        deliveryPending_ = false;
        if (!node_)
            return;
        deliverToHost();
        signalReapable(*node_);
    });
}

// Takes and empties the collected bytes, so each byte is returned once.
std::string EmulatedCp210x::hostWrites()
{
    std::lock_guard lock(mutex_);
    return std::exchange(hostWrites_, {});
}

// Called from handleIoctl under mutex_, so reading terminal_ here is guarded. The terminal runs on
// the loop thread outside the lock, because onBytes may answer through send(), which takes mutex_.
void EmulatedCp210x::toTerminal(std::string bytes)
{
    if (!terminal_) {
        hostWrites_ += bytes;
        return;
    }
    loop_.post([this, alive = alive_, bytes = std::move(bytes)] {
        if (!*alive)
            return;
        sim::SimTerminal* terminal = nullptr;
        {
            std::lock_guard lock(mutex_);
            // A write that was in flight while the device was unplugged reaches no terminal.
            terminal = node_ ? terminal_ : nullptr;
        }
        if (terminal)
            terminal->onBytes(bytes);
    });
}

// Pairs gathered bytes with waiting IN URBs in order, each URB taking at most its buffer_length:
// 100 bytes with two 64-byte URBs complete them with 64 and 36.
void EmulatedCp210x::deliverToHost()
{
    while (!toHost_.empty() && !node_->pendingIn.empty()) {
        Urb urb = node_->pendingIn.front();
        node_->pendingIn.pop_front();
        // A URB whose client disconnected is dropped, and its bytes stay for the next URB.
        if (!umockdev_ioctl_client_get_connected(urb.client)) {
            urb.release();
            continue;
        }
        const std::size_t length
            = std::min<std::size_t>(toHost_.size(), static_cast<std::size_t>(urb.urb().buffer_length));
        std::memcpy(urb.buffer->data, toHost_.data(), length);
        toHost_.erase(0, length);
        urb.finish(0, static_cast<int>(length));
        node_->reapable.push_back(urb);
    }
}

void EmulatedCp210x::signalReapable(Node& node)
{
    // Full means there is nothing to reap. Only a change of state touches the FIFO: reapable going
    // from empty to one URB drains it, so poll() reports the node writable.
    const bool full = node.reapable.empty();
    if (full == node.fifoFull)
        return;
    if (full)
        fill(node.fifo);
    else
        drain(node.fifo);
    node.fifoFull = full;
}

int EmulatedCp210x::onIoctl(void*, void* client, void* node)
{
    // The node pointer given at signal connection routes the call to the emulator that owns the
    // node; the 1 returned marks the ioctl as handled.
    Node& target = *static_cast<Node*>(node);
    return target.owner->handleIoctl(target, client);
}

int EmulatedCp210x::handleIoctl(Node& node, void* rawClient)
{
    auto* client = static_cast<UMockdevIoctlClient*>(rawClient);
    const unsigned long request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    // Completes the client's ioctl with a result and errno, and returns 1 so each branch can end
    // in a single return.
    const auto complete = [client](long result, int error) {
        umockdev_ioctl_client_complete(client, result, error);
        return 1;
    };
    // Maps the memory the ioctl argument points to in the client so it can be read and written
    // here; a resolution error is dropped.
    const auto resolve = [arg](std::size_t size) {
        GError* error = nullptr;
        UMockdevIoctlData* data = umockdev_ioctl_data_resolve(arg, 0, size, &error);
        if (error)
            g_error_free(error);
        return data;
    };

    // Held for the whole request, so the node's queues and chip state change atomically with
    // respect to send()'s loop task.
    std::lock_guard lock(mutex_);
    // Reaps stay allowed on a gone node, so clients can collect transfers ended by unplug or reset
    // and get ENODEV only once none is left.
    const bool reap = request == USBDEVFS_REAPURBNDELAY || request == USBDEVFS_REAPURB;
    if (node.gone && !reap)
        return complete(-1, ENODEV);
    // The interface may be used by a client that claimed it, or implicitly by any while unclaimed,
    // but never while the kernel driver holds it.
    const auto interfaceBusy = [&] { return bound_ || (claimedBy_ && claimedBy_ != client); };
    // As the kernel does, a request to an unclaimed interface claims it for the client.
    const auto claimIfFree = [this](void* requester) {
        if (!claimedBy_)
            claimedBy_ = requester;
    };

    switch (request) {
    case USBDEVFS_GET_CAPABILITIES: {
        UMockdevIoctlData* data = resolve(sizeof(std::uint32_t));
        *reinterpret_cast<std::uint32_t*>(data->data) = Capabilities;
        return complete(0, 0);
    }
    // Names cp210x while the kernel driver is bound; ENODATA is the kernel's answer when no driver
    // holds the interface.
    case USBDEVFS_GETDRIVER: {
        UMockdevIoctlData* data = resolve(sizeof(usbdevfs_getdriver));
        auto& driver = *reinterpret_cast<usbdevfs_getdriver*>(data->data);
        if (driver.interface != Interface)
            return complete(-1, EINVAL);
        if (!bound_)
            return complete(-1, ENODATA);
        std::strcpy(driver.driver, "cp210x");
        return complete(0, 0);
    }
    // Models detaching and reattaching the kernel driver: DISCONNECT unbinds it, and CONNECT
    // rebinds it unless a client has claimed the interface.
    case USBDEVFS_IOCTL: {
        UMockdevIoctlData* data = resolve(sizeof(usbdevfs_ioctl));
        const auto& command = *reinterpret_cast<usbdevfs_ioctl*>(data->data);
        if (command.ifno != Interface)
            return complete(-1, EINVAL);
        if (command.ioctl_code == static_cast<int>(USBDEVFS_DISCONNECT)) {
            if (!bound_)
                return complete(-1, ENODATA);
            bound_ = false;
            return complete(0, 0);
        }
        if (command.ioctl_code == static_cast<int>(USBDEVFS_CONNECT)) {
            if (claimedBy_)
                return complete(-1, EBUSY);
            bound_ = true;
            return complete(0, 0);
        }
        return complete(-1, ENOTTY);
    }
    case USBDEVFS_DISCONNECT_CLAIM: {
        UMockdevIoctlData* data = resolve(sizeof(usbdevfs_disconnect_claim));
        const auto& command = *reinterpret_cast<usbdevfs_disconnect_claim*>(data->data);
        // Only the flags 0 or EXCEPT_DRIVER pass this check. E.g. EXCEPT_DRIVER with "usbfs" while
        // bound detaches cp210x and claims, while EXCEPT_DRIVER with "cp210x" gets EBUSY.
        if (command.interface != Interface || (command.flags & ~USBDEVFS_DISCONNECT_CLAIM_EXCEPT_DRIVER) != 0)
            return complete(-1, EINVAL);
        // libusb asks to take the interface from any driver but usbfs; the kernel's is cp210x.
        const bool named = std::strncmp(command.driver, "cp210x", sizeof command.driver) == 0;
        if (bound_ && (command.flags & USBDEVFS_DISCONNECT_CLAIM_IF_DRIVER) && !named)
            return complete(-1, EBUSY);
        if (bound_ && (command.flags & USBDEVFS_DISCONNECT_CLAIM_EXCEPT_DRIVER) && named)
            return complete(-1, EBUSY);
        if (claimedBy_ && claimedBy_ != client)
            return complete(-1, EBUSY);
        bound_ = false;
        claimedBy_ = client;
        return complete(0, 0);
    }
    // Fails while the kernel driver holds the interface or another client has claimed it; a client
    // claiming it again succeeds.
    case USBDEVFS_CLAIMINTERFACE: {
        UMockdevIoctlData* data = resolve(sizeof(unsigned int));
        if (*reinterpret_cast<unsigned int*>(data->data) != Interface)
            return complete(-1, EINVAL);
        if (interfaceBusy())
            return complete(-1, EBUSY);
        claimedBy_ = client;
        return complete(0, 0);
    }
    // Only the claiming client may release, and releasing also switches the UART off, so the next
    // user must enable it again.
    case USBDEVFS_RELEASEINTERFACE: {
        UMockdevIoctlData* data = resolve(sizeof(unsigned int));
        if (*reinterpret_cast<unsigned int*>(data->data) != Interface || claimedBy_ != client)
            return complete(-1, EINVAL);
        claimedBy_ = nullptr;
        enabled_ = false;
        return complete(0, 0);
    }
    // Accepted without changing any state.
    case USBDEVFS_SETINTERFACE:
    case USBDEVFS_SETCONFIGURATION:
    case USBDEVFS_CLEAR_HALT:
    case USBDEVFS_RESETEP:
        return complete(0, 0);
    case USBDEVFS_RESET:
        // With nothing written since enumeration, a reset leaves the device as it is.
        if (written_ == identity_)
            return complete(0, 0);
        // The chip restarts under its new identity: to the host it is another device.
        node.gone = true;
        // Posted rather than done here, because this runs on umockdev's thread under mutex_.
        loop_.post([this, alive = alive_] {
            if (*alive)
                emulator_.replug(*this);
        });
        return complete(-1, ENODEV);
    case USBDEVFS_SUBMITURB: {
        UMockdevIoctlData* data = resolve(sizeof(usbdevfs_urb));
        auto& urb = *reinterpret_cast<usbdevfs_urb*>(data->data);
        GError* error = nullptr;
        // The buffer is resolved only when there is one; a zero-length URB has none.
        UMockdevIoctlData* buffer = urb.buffer_length > 0 ? umockdev_ioctl_data_resolve(data,
                                        offsetof(usbdevfs_urb, buffer), static_cast<gsize>(urb.buffer_length), &error)
                                                          : nullptr;
        if (error) {
            g_error_free(error);
            return complete(-1, EFAULT);
        }
        Urb queued { client, data, buffer };
        // A control URB on endpoint 0 carries the 8-byte setup packet ahead of the data stage in
        // one buffer, so wLength must equal the rest: SET_BAUDRATE with wLength 4 needs
        // buffer_length 12.
        if (urb.type == USBDEVFS_URB_TYPE_CONTROL && urb.endpoint == 0 && buffer && urb.buffer_length >= 8) {
            const unsigned char* setup = buffer->data;
            if (le16(setup + 6) != urb.buffer_length - 8)
                return complete(-1, EINVAL);
            ControlOutcome outcome;
            // The low five bits of bmRequestType give the recipient. Interface requests are
            // subject to the claim and driver rules, and device requests are not.
            if ((setup[0] & 0x1F) == 1 /* recipient: interface */) {
                if (interfaceBusy())
                    return complete(-1, EBUSY);
                claimIfFree(client);
                outcome = interfaceRequest(setup, buffer->data + 8);
            } else {
                outcome = deviceRequest(setup, buffer->data + 8);
            }
            // Control URBs complete at once and are queued for reaping below.
            queued.finish(outcome.status, outcome.length);
        } else if (urb.type == USBDEVFS_URB_TYPE_BULK && (urb.endpoint == BulkOut || urb.endpoint == BulkIn)) {
            if (interfaceBusy())
                return complete(-1, EBUSY);
            claimIfFree(client);
            // IN URBs stay pending until bytes arrive, so they take their references now. Delivery
            // is tried at once in case bytes are already gathered.
            if (urb.endpoint == BulkIn) {
                g_object_ref(data);
                g_object_ref(client);
                node.pendingIn.push_back(queued);
                deliverToHost();
                signalReapable(node);
                return complete(0, 0);
            }
            // With the UART off, OUT data stalls instead of being dropped silently.
            if (!enabled_) {
                queued.finish(Stall, 0);
            } else {
                if (buffer)
                    toTerminal(std::string(
                        reinterpret_cast<const char*>(buffer->data), static_cast<std::size_t>(urb.buffer_length)));
                queued.finish(0, urb.buffer_length);
            }
        } else {
            return complete(-1, EINVAL);
        }
        // Completed control and OUT URBs are queued with references that the reap releases.
        g_object_ref(data);
        g_object_ref(client);
        node.reapable.push_back(queued);
        signalReapable(node);
        return complete(0, 0);
    }
    case USBDEVFS_REAPURB:
    case USBDEVFS_REAPURBNDELAY: {
        // Only this client's first completed URB is taken; other clients' URBs stay. REAPURB is
        // answered without waiting too: EAGAIN when none is ready, ENODEV once the node is gone.
        const auto mine = std::find_if(
            node.reapable.begin(), node.reapable.end(), [client](const Urb& urb) { return urb.client == client; });
        if (mine == node.reapable.end())
            return complete(-1, node.gone ? ENODEV : EAGAIN);
        const Urb urb = *mine;
        node.reapable.erase(mine);
        signalReapable(node);
        UMockdevIoctlData* slot = resolve(sizeof(void*));
        // The argument is a pointer slot; umockdev stores there the client's address of the reaped
        // URB, which is how usbfs names the finished transfer.
        umockdev_ioctl_data_set_ptr(slot, 0, urb.data);
        urb.release();
        return complete(0, 0);
    }
    case USBDEVFS_DISCARDURB: {
        // The argument is the URB's own address, not memory to resolve. Only pending IN URBs can
        // be cancelled; one already completed gives EINVAL.
        const unsigned long address = *reinterpret_cast<unsigned long*>(arg->data);
        const auto found = std::find_if(node.pendingIn.begin(), node.pendingIn.end(),
            [&](const Urb& urb) { return urb.client == client && urb.data->client_addr == address; });
        if (found == node.pendingIn.end())
            return complete(-1, EINVAL);
        // A cancelled URB ends with -ENOENT and is reaped like any other.
        found->finish(-ENOENT, 0);
        node.reapable.push_back(*found);
        node.pendingIn.erase(found);
        signalReapable(node);
        return complete(0, 0);
    }
    default:
        return complete(-1, ENOTTY);
    }
}

} // namespace talvix::test

namespace talvix::test {

namespace {

// Decodes the 8-byte setup packet, e.g. bytes C1 10 02 00 00 00 04 00 give type 0xC1, request
// 0x10, value 2, index 0 and length 4.
struct Setup {
    explicit Setup(const unsigned char* setup)
        : type(setup[0])
        , request(setup[1])
        , value(le16(setup + 2))
        , index(le16(setup + 4))
        , length(le16(setup + 6))
    { }
    std::uint8_t type;
    std::uint8_t request;
    std::uint16_t value;
    std::uint16_t index;
    std::uint16_t length;
};

std::uint32_t le32(const unsigned char* p)
{
    // p[3] is cast before shifting so a byte of 0x80 or more does not shift into an int's sign
    // bit.
    return static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

// Writes the low bytes little-endian: le(9600, 4) gives 80 25 00 00.
std::string le(std::uint32_t value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>(value >> (8 * i));
    return out;
}

} // namespace

EmulatedCp210x::ControlOutcome EmulatedCp210x::interfaceRequest(const unsigned char* raw, unsigned char* data)
{
    const Setup setup(raw);
    const ControlOutcome stall { Stall, 0 };
    const ControlOutcome done { 0, 0 };
    // Each request must also have its direction, wLength and wValue within range; anything else
    // stalls.
    if (setup.index != Interface)
        return stall;
    const bool out = setup.type == InterfaceOut;
    const bool in = setup.type == InterfaceIn;
    switch (setup.request) {
    case IFC_ENABLE:
        if (!out || setup.length != 0 || setup.value > 1)
            return stall;
        enabled_ = setup.value == 1;
        return done;
    case SET_BAUDRATE:
        if (!out || setup.length != 4 || le32(data) == 0)
            return stall;
        baud_ = le32(data);
        // The length 4 reports the data stage as consumed.
        return { 0, 4 };
    case GET_BAUDRATE:
        return in && setup.length == 4 ? answer(setup.length, data, le(baud_, 4)) : stall;
    case SET_LINE_CTL: {
        // wValue packs stop bits in bits 0-3, parity in 4-7 and data bits in 8-15: the initial
        // 0x0800 means 8 data bits with parity and stop fields 0.
        const int stopBits = setup.value & 0x0F;
        const int parity = setup.value >> 4 & 0x0F;
        const int dataBits = setup.value >> 8;
        if (!out || setup.length != 0 || stopBits > 2 || parity > 4 || dataBits < 5 || dataBits > 8)
            return stall;
        lineControl_ = setup.value;
        return done;
    }
    case GET_LINE_CTL:
        return in && setup.length == 2 ? answer(setup.length, data, le(lineControl_, 2)) : stall;
    case SET_MHS:
        if (!out || setup.length != 0)
            return stall;
        // A line changes only when its write-enable bit is set: with DTR's write bit and DTR set,
        // DTR turns on and RTS keeps its state.
        if (setup.value & MhsWriteDtr)
            modemLines_ = static_cast<std::uint16_t>((modemLines_ & ~MhsDtr) | (setup.value & MhsDtr));
        if (setup.value & MhsWriteRts)
            modemLines_ = static_cast<std::uint16_t>((modemLines_ & ~MhsRts) | (setup.value & MhsRts));
        return done;
    case SET_FLOW:
        if (!out || setup.length != FlowLength)
            return stall;
        flow_.assign(reinterpret_cast<const char*>(data), FlowLength);
        return { 0, FlowLength };
    case PURGE:
        // Only the low four bits are valid. Purging receive drops bytes waiting for the host, and
        // each accepted purge counts, even with value 0.
        if (!out || setup.length != 0 || (setup.value & ~0x000F) != 0)
            return stall;
        if (setup.value & PurgeReceive)
            toHost_.clear();
        ++purges_;
        return done;
    case GET_COMM_STATUS: {
        if (!in || setup.length != CommStatusLength)
            return stall;
        std::string status(CommStatusLength, '\0');
        // Only the receive queue is reported, as the bytes gathered but not yet delivered; the
        // other fields stay zero.
        status.replace(CommStatusRxQueueOffset, 4, le(static_cast<std::uint32_t>(toHost_.size()), 4));
        return answer(setup.length, data, status);
    }
    default:
        return stall;
    }
}

EmulatedCp210x::ControlOutcome EmulatedCp210x::deviceRequest(const unsigned char* raw, unsigned char* data)
{
    const Setup setup(raw);
    const ControlOutcome stall { Stall, 0 };
    const ControlOutcome done { 0, 0 };
    // A standard GET_DESCRIPTOR to the device (type 0x80: device-to-host, standard, device).
    if (setup.type == 0x80 && setup.request == USB_REQ_GET_DESCRIPTOR) {
        // Strings come from the chip's memory, where a text written is at once; the descriptors of
        // device and configuration are those it enumerated with.
        const bool string = setup.value >> 8 == 3;
        const std::string descriptor = descriptorFor(string ? written_ : identity_, setup.value, setup.index);
        // An unknown descriptor comes back empty and stalls; a longer one is cut to wLength by
        // answer().
        return descriptor.empty() ? stall : answer(setup.length, data, descriptor);
    }
    if (setup.type == 0x80 && setup.request == USB_REQ_GET_STATUS && setup.length == 2)
        return answer(setup.length, data, le(identity_.selfPowered ? 1 : 0, 2));
    // Apart from those two, only vendor writes to the device are accepted, and each is treated as
    // an identity write.
    if (setup.type != DeviceOut || setup.request != VENDOR_SPECIFIC)
        return stall;
    // What the chip makes of a write it accepts.
    const auto identityWrite = [&]() -> ControlOutcome {
        const auto number = [&](auto& field, std::uint32_t max) -> ControlOutcome {
            // A number travels in wIndex with no data stage: WriteMaxPower with index 251 stalls,
            // while 250 is stored.
            if (setup.length != 0 || setup.index > max)
                return stall;
            field = static_cast<std::remove_reference_t<decltype(field)>>(setup.index);
            return done;
        };
        const auto text = [&](std::string& field, std::size_t maxLength) -> ControlOutcome {
            // The data stage is a string descriptor. Its UTF-16 text must fill the stage less the
            // 2-byte header and be at most maxLength characters long, so a 10-byte stage holds 4
            // characters.
            const std::string utf16 = stringOfDescriptor(data, setup.length);
            if (setup.length == 0 || utf16.size() != setup.length - 2u || utf16.size() / 2 > maxLength)
                return stall;
            field = asciiOf(utf16);
            return { 0, setup.length };
        };
        switch (setup.value) {
        case WriteVid:
            return number(written_.vid, 0xFFFF);
        case WritePid:
            return number(written_.pid, 0xFFFF);
        case WriteRelease:
            return number(written_.release, 0xFFFF);
        case WriteMaxPower:
            return number(written_.maxPower, 250);
        case WriteAttributes:
            // Only bus-powered, with or without self-powered, is accepted.
            if (setup.length != 0 || (setup.index != BusPowered && setup.index != (BusPowered | SelfPowered)))
                return stall;
            written_.selfPowered = (setup.index & SelfPowered) != 0;
            return done;
        case WriteProduct:
            return text(written_.product, 126);
        case WriteSerial:
            return text(written_.serialNumber, 63);
        default:
            return stall;
        }
    };
    // Recorded before any check, so refused and malformed writes appear too. It starts refused and
    // is cleared only when the write succeeds.
    IdentityWrite& write = identityWrites_.emplace_back(IdentityWrite {
        setup.value, setup.index, std::string(reinterpret_cast<const char*>(data), setup.length), true });
    if (refuseWrites_ || refusedItems_.count(setup.value) > 0)
        return stall;
    const ControlOutcome outcome = identityWrite();
    write.refused = outcome.status != 0;
    return outcome;
}

EmulatedCp210x::ControlOutcome EmulatedCp210x::answer(
    std::uint16_t length, unsigned char* data, const std::string& bytes)
{
    // Copies the smaller of wLength and the answer: an 18-byte descriptor asked for with wLength 8
    // returns length 8.
    const int count = std::min<int>(length, static_cast<int>(bytes.size()));
    std::memcpy(data, bytes.data(), static_cast<std::size_t>(count));
    return { 0, count };
}

void EmulatedCp210x::enumerate(_UMockdevTestbed* testbed, const std::string& root, int address)
{
    auto node = std::make_shared<Node>();
    node->owner = this;
    node->address = address;
    char devnode[32];
    // Address 5 gives "/dev/bus/usb/001/005", relative to the test bed root.
    std::snprintf(devnode, sizeof devnode, "/dev/bus/usb/%03d/%03d", Bus, node->address);
    node->devnode = devnode;
    // The sysfs name is bus-port, e.g. "1-3" for port 3, the same on every enumeration.
    const std::string name = std::to_string(Bus) + "-" + std::to_string(port_);
    Cp210xIdentity identity;
    {
        std::lock_guard lock(mutex_);
        // A reset made the identity written the one the device now enumerates with.
        identity_ = written_;
        identity = identity_;
        // Each enumeration starts with the kernel driver bound, the interface unclaimed, the UART
        // off and no bytes pending.
        bound_ = true;
        claimedBy_ = nullptr;
        enabled_ = false;
        toHost_.clear();
        ++enumerations_;
    }

    // The node and its handler must exist before the device is announced: a hotplug listener
    // may open it at once.
    const std::string nodePath = root + node->devnode;
    std::filesystem::create_directories(std::filesystem::path(nodePath).parent_path());
    // mkfifo fails when the path exists, so each enumeration needs an address not used before.
    if (::mkfifo(nodePath.c_str(), 0666) != 0)
        throw std::runtime_error("cannot make the device node " + nodePath);
    node->fifo = ::open(nodePath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ::fcntl(node->fifo, F_SETPIPE_SZ, 4096);
    // fifoFull starts false, so this fills the FIFO: a fresh node has nothing to reap.
    signalReapable(*node);
    node->handler = umockdev_ioctl_base_new();
    // onIoctl gets node.get() back; the shared_ptr kept in node_ or retired_ keeps that pointer
    // valid.
    g_signal_connect(node->handler, "handle-ioctl", G_CALLBACK(&onIoctl), node.get());
    GError* error = nullptr;
    if (!umockdev_testbed_attach_ioctl(testbed, node->devnode.c_str(), node->handler, &error)) {
        const std::string message = error ? error->message : "unknown error";
        g_clear_error(&error);
        throw std::runtime_error("cannot emulate " + node->devnode + ": " + message);
    }
    // libusb reads the descriptors from sysfs; the attribute must be there when the device is.
    const std::string sysDir = root + "/sys/devices/" + name;
    std::filesystem::create_directories(sysDir);
    std::ofstream(sysDir + "/descriptors", std::ios::binary) << descriptorsAttribute(identity);

    const std::string addressText = std::to_string(node->address);
    // Bus 1 and address 5 give dev "189:4".
    const std::string minor = std::to_string((Bus - 1) * 128 + node->address - 1);
    const std::string product = hex4(identity.vid) + "/" + hex4(identity.pid) + "/" + hex4(identity.release);
    std::vector<std::string> attributes { "busnum", std::to_string(Bus), "devnum", addressText, "speed", "12", "dev",
        "189:" + minor, "idVendor", hex4(identity.vid), "idProduct", hex4(identity.pid), "bcdDevice",
        hex4(identity.release), "bConfigurationValue", "1", "bNumConfigurations", "1", "bNumInterfaces", " 1" };
    // The kernel leaves out the attribute of a string the device does not have.
    for (const auto& [key, text] : { std::pair { "manufacturer", identity.manufacturer },
             { "product", identity.product }, { "serial", identity.serialNumber } })
        if (!text.empty())
            attributes.insert(attributes.end(), { key, text });
    // BUSNUM and DEVNUM are cut from the devnode text: offsets 13 and 17 each start three digits,
    // "001" and "005".
    std::vector<std::string> properties { "DEVTYPE", "usb_device", "DEVNAME", node->devnode, "BUSNUM",
        std::string(devnode + 13, 3), "DEVNUM", std::string(devnode + 17, 3), "PRODUCT", product };
    // The gchar pointers point into the strings, so attributes and properties must outlive the
    // call that adds the device.
    const auto pointers = [](std::vector<std::string>& strings) {
        std::vector<gchar*> list;
        for (std::string& s : strings)
            list.push_back(s.data());
        list.push_back(nullptr);
        return list;
    };
    auto attributeList = pointers(attributes);
    auto propertyList = pointers(properties);
    gchar* syspath = umockdev_testbed_add_devicev(
        testbed, "usb", name.c_str(), nullptr, attributeList.data(), propertyList.data());
    node->syspath = syspath;
    g_free(syspath);

    // node_ is set last, so present() turns true only once everything exists.
    std::lock_guard lock(mutex_);
    node_ = std::move(node);
}

void EmulatedCp210x::remove(_UMockdevTestbed* testbed)
{
    std::shared_ptr<Node> node;
    {
        std::lock_guard lock(mutex_);
        node = std::move(node_);
        if (!node)
            return;
        // Transfers in flight end as on a real unplug; every later request gets ENODEV.
        node->gone = true;
        // Transfers waiting for data end with -ESHUTDOWN and become reapable, waking their clients
        // through the FIFO.
        for (const auto& urb : node->pendingIn) {
            urb.finish(-ESHUTDOWN, 0);
            node->reapable.push_back(urb);
        }
        node->pendingIn.clear();
        signalReapable(*node);
        enabled_ = false;
        claimedBy_ = nullptr;
        // Kept so its handler can still answer clients that hold the old node open.
        retired_.push_back(node);
    }
    // Announced before the device is removed from the test bed, so listeners still find its
    // syspath.
    umockdev_testbed_uevent(testbed, node->syspath.c_str(), "remove");
    umockdev_testbed_remove_device(testbed, node->syspath.c_str());
}

} // namespace talvix::test
