// One reception of a simulated terminal's data memory through the station's port object, for
// bench/usb_reception.sh:
//
//   port_reception tcp <port> <target>   the serial/network port and its XModem engine, as a
//                                        network station connected to 127.0.0.1:<port>
//   port_reception usb <target>          the USB port and its XModem over libusb, on the first
//                                        bridge there is (run under umockdev-wrapper with the
//                                        simulator's UMOCKDEV_DIR)
//
// Sends "XD\r" as a station does, starts the receive and prints the nanoseconds from the start
// to the finish event and the bytes received; exits with 1 when the transfer fails.

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/qt/QtLoop.h"
#include "platform/usb/UsbBackends.h"
#include "port/StandardPortBackends.h"
#include "port/TdmPort.h"

using namespace talvix;
using Clock = std::chrono::steady_clock;

namespace {

constexpr Millis longestWait { 600'000 };

int fail(const std::string& text)
{
    std::fprintf(stderr, "port_reception: %s\n", text.c_str());
    return 1;
}

// The identification of the first bridge on the bus, as the watcher would report it.
std::string firstBridge(UsbBackend& usb)
{
    std::uint32_t count = 0;
    std::string path;
    if (usb.manufacturing().CP210x_GetNumDevices(count) == usbstatus::Success && count > 0)
        usb.manufacturing().CP210x_GetProductString(0, path, UsbDeviceString::DevicePath);
    return path;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (!((mode == "tcp" && argc == 4) || (mode == "usb" && argc == 3)))
        return fail("usage: port_reception tcp <port> <target> | port_reception usb <target>");
    const std::string target = argv[argc - 1];

    QtLoop loop;
    ChosenUsbBackend usb(loop, "libusb", [](const std::string& notice) { fail(notice); });
    StandardPortBackends backends(loop, ComPortNames(), nullptr, &usb);
    std::unique_ptr<TdmPort> port;
    if (mode == "tcp") {
        port = TdmPort::NewCreate(backends, "");
        bool connected = false;
        port->SetOnWsConnect([&] { connected = true; });
        port->SetWsAddress("127.0.0.1");
        port->SetWsPort(argv[2]);
        port->SetDeviceLayer(TDeviceLayer::dlWinsock);
        port->SetOpen(true);
        if (!loop.serveUntil([&] { return connected; }, longestWait))
            return fail("no connection to port " + std::string(argv[2]));
    } else {
        if (!usb.usbBackend())
            return 1;
        // The bridge is announced a moment after the start; the first listing may miss it.
        std::string id;
        loop.serveUntil([&] { return !(id = firstBridge(*usb.usbBackend())).empty(); }, Millis { 5000 });
        if (id.empty())
            return fail("no USB bridge");
        port = TdmPort::NewCreate(backends, id);
        port->USBId = id;
        port->SetBaud(19200);
        port->SetOpen(true);
        if (!port->Open())
            return fail("cannot open " + id);
    }

    std::optional<int> code;
    port->SetOnProtocolFinish([&](int ErrorCode) { code = ErrorCode; });
    port->PutString("XD\r");
    port->SetFileName(target);
    port->SetProtocolType(TProtocolType::ptNoProtocol);
    port->SetProtocolType(TProtocolType::ptXmodemCRC);
    const auto start = Clock::now();
    port->StartReceive();
    loop.serveUntil([&] { return code.has_value(); }, longestWait);
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
    port->SetOpen(false);
    if (code != 0)
        return fail("the transfer ended with " + (code ? std::to_string(*code) : std::string("nothing")));
    std::printf("%lld %ju\n", static_cast<long long>(elapsed), std::filesystem::file_size(target));
    return 0;
}
