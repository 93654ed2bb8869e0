/*
 * Owns a libusb context and a thread that handles libusb events until destruction. It also caches
 * each device's product and serial strings, read from the kernel's sysfs attributes when the
 * device's folder exists and from its string descriptors otherwise. Each cached device holds a
 * libusb reference until pruneStrings finds it missing from a list or the session ends.
 * kernelDeviceName builds the bus-and-ports name under which sysfs lists a device.
 */
#include "platform/usb/LibusbSession.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/usb/UsbDescriptors.h"

namespace talvix {

namespace {

std::string sysfsFolder(libusb_device* device)
{
    const std::string name = kernelDeviceName(device);
    // An empty name, such as for a device without port numbers, gives an empty folder, and the
    // caller then reads from the device instead.
    return name.empty() ? name : "/sys/bus/usb/devices/" + name;
}

bool readAttribute(const std::string& folder, const char* name, std::string& value)
{
    std::ifstream in(folder + "/" + name, std::ios::binary);
    if (!in)
        return false;
    value.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Trailing line ends are stripped, because each sysfs attribute ends with a newline.
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r'))
        value.pop_back();
    return true;
}

LibusbSession::DeviceStrings readFromDevice(libusb_device* device)
{
    LibusbSession::DeviceStrings strings;
    libusb_device_descriptor descriptor {};
    libusb_device_handle* handle = nullptr;
    // If the device cannot be opened, both strings stay empty; after that, each string is read on
    // its own.
    if (libusb_get_device_descriptor(device, &descriptor) != 0 || libusb_open(device, &handle) != 0)
        return strings;
    std::string raw;
    if (readStringDescriptor(handle, descriptor.iSerialNumber, raw) == 0)
        strings.serialNumber = utf16ToAscii(raw);
    if (readStringDescriptor(handle, descriptor.iProduct, raw) == 0)
        strings.product = utf16ToAscii(raw);
    libusb_close(handle);
    return strings;
}

} // namespace

std::string kernelDeviceName(libusb_device* device)
{
    std::uint8_t ports[8];
    const int depth = libusb_get_port_numbers(device, ports, sizeof ports);
    if (depth <= 0)
        return {};
    // For example, bus 1 and ports 2 then 3 give "1-2.3".
    std::string name = std::to_string(libusb_get_bus_number(device)) + "-";
    for (int i = 0; i < depth; ++i)
        name += (i ? "." : "") + std::to_string(ports[i]);
    return name;
}

std::shared_ptr<LibusbSession> LibusbSession::create(std::string& error)
{
    libusb_context* context = nullptr;
    const int result = libusb_init(&context);
    if (result != 0) {
        error = std::string("libusb cannot start: ") + libusb_strerror(static_cast<libusb_error>(result));
        return nullptr;
    }
    return std::shared_ptr<LibusbSession>(new LibusbSession(context));
}

LibusbSession::LibusbSession(libusb_context* context)
    : context_(context)
    , events_([this] { handleEvents(); })
{ }

LibusbSession::~LibusbSession()
{
    // The flag is set before the interrupt, so the woken handler loop sees it and ends. The join
    // comes before the unrefs and libusb_exit, so no thread still uses the context.
    stopping_ = true;
    libusb_interrupt_event_handler(context_);
    events_.join();
    for (auto& [device, strings] : strings_)
        libusb_unref_device(device);
    libusb_exit(context_);
}

bool LibusbSession::hotplugSupported() const
{
    return libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG) != 0;
}

void LibusbSession::handleEvents()
{
    while (!stopping_) {
        // The time-out only bounds a wait that nothing else ends; libusb wakes earlier itself.
        timeval wait { 10, 0 };
        libusb_handle_events_timeout_completed(context_, &wait, nullptr);
    }
}

LibusbSession::DeviceStrings LibusbSession::stringsOf(libusb_device* device)
{
    {
        // The lock is released during the slow read, so two threads may read the same device at
        // once; emplace keeps the first result.
        std::lock_guard lock(stringsMutex_);
        const auto known = strings_.find(device);
        if (known != strings_.end())
            return known->second;
    }
    DeviceStrings strings;
    // The kernel leaves out the attribute of a string the device does not have.
    const std::string folder = sysfsFolder(device);
    std::string vendor;
    // Reading idVendor shows that the folder exists; serial or product may still be missing, which
    // leaves that string empty.
    if (!folder.empty() && readAttribute(folder, "idVendor", vendor)) {
        readAttribute(folder, "serial", strings.serialNumber);
        readAttribute(folder, "product", strings.product);
    } else {
        strings = readFromDevice(device);
    }
    std::lock_guard lock(stringsMutex_);
    // A reference is taken only when the entry is new, so each cached device holds exactly one
    // reference.
    if (strings_.emplace(device, strings).second)
        libusb_ref_device(device);
    return strings;
}

void LibusbSession::pruneStrings(libusb_device* const* list, std::size_t count)
{
    std::lock_guard lock(stringsMutex_);
    for (auto it = strings_.begin(); it != strings_.end();) {
        // Every cached device not in list loses its reference and its entry.
        if (std::find(list, list + count, it->first) == list + count) {
            libusb_unref_device(it->first);
            it = strings_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace talvix
