/*
 * Builds a map of serial devices keyed by resolved path, first from libserialport's port list and
 * then from the links in the by-id folder, so both sources for one device merge into a single
 * entry.
 */
#include "port/SerialPortDetails.h"

#include <libserialport.h>

#include <algorithm>
#include <filesystem>

namespace talvix {

namespace {

std::string text(const char* value)
{
    return value ? value : "";
}

void addLibserialportDetails(std::map<std::string, SerialPortDetails>& details)
{
    sp_port** ports = nullptr;
    if (sp_list_ports(&ports) != SP_OK)
        return;
    for (sp_port** p = ports; *p; ++p) {
        // Indexing creates the entry on first use; a name that is itself a link lands on the same
        // key as its target.
        SerialPortDetails& d = details[ResolvedDevicePath(text(sp_get_port_name(*p)))];
        d.description = text(sp_get_port_description(*p));
        if (sp_get_port_transport(*p) == SP_TRANSPORT_USB) {
            d.usbManufacturer = text(sp_get_port_usb_manufacturer(*p));
            d.usbProduct = text(sp_get_port_usb_product(*p));
            d.usbSerial = text(sp_get_port_usb_serial(*p));
            // Ports that are not USB keep the -1 ids.
            sp_get_port_usb_vid_pid(*p, &d.usbVendorId, &d.usbProductId);
        }
    }
    sp_free_port_list(ports);
}

void addByIdNames(std::map<std::string, SerialPortDetails>& details, const std::string& byIdFolder)
{
    std::error_code error;
    // The error_code overload makes a missing folder end the loop instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(byIdFolder, error)) {
        if (entry.is_symlink(error))
            details[ResolvedDevicePath(entry.path().string())].byIdNames.push_back(entry.path().filename().string());
    }
    // Sorted because directory order is unspecified.
    for (auto& [path, d] : details)
        std::sort(d.byIdNames.begin(), d.byIdNames.end());
}

} // namespace

std::string ResolvedDevicePath(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::canonical(path, error);
    // canonical needs the path to exist; otherwise the input comes back unchanged.
    return error ? path : resolved.string();
}

std::map<std::string, SerialPortDetails> ListSerialPortDetails(const std::string& byIdFolder)
{
    std::map<std::string, SerialPortDetails> details;
    addLibserialportDetails(details);
    addByIdNames(details, byIdFolder);
    return details;
}

} // namespace talvix
