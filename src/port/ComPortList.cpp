/*
 * Builds the COM port list by probing the device path of each configured number and adding the
 * system's port details, then formats each entry for display and for a tool tip. Numbers without a
 * path, or whose device is missing, are left out; the rest keep their number order.
 */
#include "port/ComPortList.h"

#include <cstdio>

namespace talvix {

namespace {

std::string hex4(int value)
{
    char buffer[8];
    // Masks to 16 bits and pads to four upper-case hex digits; for example, 0x10C4 gives "10C4".
    std::snprintf(buffer, sizeof buffer, "%04X", static_cast<unsigned>(value) & 0xFFFFu);
    return buffer;
}

} // namespace

std::string ComPortEntry::displayText(const TextLookup& GetText) const
{
    std::string text = name() + "  " + path;
    for (const std::string& id : details.byIdNames)
        text += "  " + id;
    if (presence == SerialDevice::Presence::Busy)
        text += "  (" + GetText("msg_PortInUse", "belegt") + ")";
    else if (presence == SerialDevice::Presence::Denied)
        text += "  (" + FillPlaceholder(GetText("msg_PortNoAccess", "kein Zugriff, Gruppe %s"), accessGroup) + ")";
    return text;
}

std::string ComPortEntry::description() const
{
    std::string text = details.description;
    // A negative vendor id means no USB identity, so only the system's description is shown.
    if (details.usbVendorId >= 0) {
        const std::string product
            = details.usbManufacturer + (details.usbManufacturer.empty() ? "" : " ") + details.usbProduct;
        // The product is skipped when it repeats the description. Example: description "D",
        // product "M P", ids 10C4:EA60 and serial 7 give "D, M P (USB 10C4:EA60, S/N 7)".
        if (!product.empty() && product != text)
            text += (text.empty() ? "" : ", ") + product;
        text += " (USB " + hex4(details.usbVendorId) + ":" + hex4(details.usbProductId);
        if (!details.usbSerial.empty())
            text += ", S/N " + details.usbSerial;
        text += ")";
    }
    return text;
}

std::vector<ComPortEntry> ListComPorts(const ComPortNames& names)
{
    const std::map<std::string, SerialPortDetails> details = ListSerialPortDetails();
    std::vector<ComPortEntry> ports;
    for (std::uint16_t n = 1; n <= highestComNumber; ++n) {
        ComPortEntry entry;
        entry.number = n;
        entry.path = names.devicePath(n);
        if (entry.path.empty())
            continue;
        entry.presence = SerialDevice::probe(entry.path);
        if (entry.presence == SerialDevice::Presence::Missing)
            continue;
        if (entry.presence == SerialDevice::Presence::Denied)
            entry.accessGroup = SerialDevice::accessGroup(entry.path);
        // Details are looked up by ResolvedDevicePath of the configured path; a port without a
        // matching entry keeps default details.
        if (const auto found = details.find(ResolvedDevicePath(entry.path)); found != details.end())
            entry.details = found->second;
        ports.push_back(std::move(entry));
    }
    return ports;
}

} // namespace talvix
