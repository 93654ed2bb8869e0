// The M16C boot loader's download against the simulated terminal's boot monitor, for
// bench/m16c_download.sh.
//
//   m16c_download virtual <bytes/s> <file.mot>  over an in-memory line of that speed, in virtual
//       time (machine load plays no part): the serial station's whole dialogue, from the window's
//       first showing to "Download ok!"
//   m16c_download paced <bytes/s> <file.mot>  in real time over TCP through a relay paced to that
//       speed that takes at most 4 KiB ahead (its socket's receive buffer and its own), as a network
//       serial server does (a network station: the terminal
//       is restarted into its monitor by hand, at once)
//
// Each prints: seconds, bytes to the terminal, bytes to the station, the line's limit in seconds
// for those bytes (the dialogue is question and answer, so both directions count one after the
// other) and the ratio limit / time. The automatic reset's 500 ms wait before "%%%RESET%%%" is a
// wait of the protocol, not of the line: it is left out of the time. The monitor answers at once
// (no restart or erase time), so what is measured is the download itself.

#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>

#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchLinks.h"
#include "maintenance/M16CBootLoader.h"
#include "platform/VirtualLoop.h"
#include "platform/qt/QtLoop.h"
#include "port/MemoryLink.h"
#include "port/StandardDevices.h"
#include "port/StandardPortBackends.h"
#include "port/TWsComPort.h"
#include "port/TXmProtocol.h"
#include "sim/SimTerminal.h"

using namespace talvix;
using namespace talvix::bench;

namespace {

constexpr Millis longest { 3'600'000 };
constexpr double ResetWait = 0.5;

// Serial/network ports on the given devices, with the station's output buffer.
class Backends final : public PortBackendFactory {
public:
    Backends(EventLoop& loop, PortDevices devices)
        : loop_(loop)
        , devices_(std::move(devices))
    { }
    std::unique_ptr<ComPortBackend> createComPort() override
    {
        auto port = std::make_unique<TWsComPort>(loop_, devices_);
        port->SetOutSize(StandardPortBackends::StationOutSize);
        return port;
    }
    std::unique_ptr<ProtocolBackend> createProtocol(ComPortBackend& port) override
    {
        return std::make_unique<TXmProtocol>(dynamic_cast<TWsComPort&>(port));
    }
    std::unique_ptr<UsbPortBackend> createUsbPort(const std::string&) override { return nullptr; }

private:
    EventLoop& loop_;
    PortDevices devices_;
};

sim::SimTerminalConfig monitorTerminal()
{
    sim::SimTerminalConfig config;
    config.generation = 30;
    config.monitor.restartTime = Millis { 0 };
    config.monitor.eraseTime = Millis { 0 };
    return config;
}

int report(double seconds, std::size_t toTerminal, std::size_t toStation, std::uint32_t bytesPerSecond,
    const M16CBootLoader& loader)
{
    if (loader.outcome() != M16CBootLoader::Outcome::Downloaded) {
        std::fprintf(stderr, "download failed after %.1f s, %zu bytes: %s\n", seconds, toTerminal,
            loader.problem().c_str());
        return 1;
    }
    const double limit = static_cast<double>(toTerminal + toStation) / bytesPerSecond;
    std::printf("%.3f %zu %zu %.3f %.3f\n", seconds, toTerminal, toStation, limit, limit / seconds);
    return 0;
}

int inVirtualTime(std::uint32_t bytesPerSecond, const std::string& file)
{
    VirtualLoop loop;
    MemoryLink link(loop, bytesPerSecond);
    sim::SimTerminal terminal(loop, monitorTerminal());
    std::size_t toTerminal = 0, toStation = 0;
    link.setReceiver([&](std::string_view bytes) {
        toTerminal += bytes.size();
        terminal.onBytes(bytes);
    });
    terminal.setSend([&](const std::string& bytes) {
        toStation += bytes.size();
        link.write(bytes);
    });
    Backends backends(loop, { [&](const TWsComPort&) { return link.makeStationEnd(); }, {} });
    auto port = TdmPort::NewCreate(backends, "");
    port->SetComNumber(1);
    port->SetBaud(19200);
    port->SetOpen(true);
    loop.runPending();

    M16CBootLoader loader(loop, *port, file);
    const Millis start = loop.now();
    loader.FormShow();
    loop.serveUntil(
        [&] { return loader.outcome() != M16CBootLoader::Outcome::Running || loader.waitingForUser(); }, longest);
    const double seconds = std::chrono::duration<double>(loop.now() - start).count() - ResetWait;
    return report(
        seconds, toTerminal, toStation, bytesPerSecond, loader);
}

int paced(std::uint32_t bytesPerSecond, const std::string& file)
{
    QtLoop loop;
    // A network serial server takes a few KiB ahead of its serial line, no more.
    constexpr int serverBuffer = 4096;
    Listener listener(serverBuffer);
    Backends backends(loop, standardPortDevices(loop, ComPortNames()));
    auto port = TdmPort::NewCreate(backends, "");
    port->SetDeviceLayer(TDeviceLayer::dlWinsock);
    port->SetWsAddress("127.0.0.1");
    port->SetWsPort(listener.port());
    port->SetOpen(true);
    loop.serveUntil([&] { return listener.accept(); }, Millis { 5000 });

    // The terminal's end of the line: one end of a socket pair, the relay at the other.
    int pair[2];
    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair);
    PacedRelay line(listener.client(), pair[1], bytesPerSecond, serverBuffer);
    sim::SimTerminal terminal(loop, monitorTerminal());
    std::size_t toTerminal = 0, toStation = 0;
    terminal.setSend([&](const std::string& bytes) {
        toStation += bytes.size();
        [[maybe_unused]] auto n = ::send(pair[0], bytes.data(), bytes.size(), MSG_NOSIGNAL);
    });
    auto watch = loop.watchFd(pair[0], FdEvent::Read, [&] {
        char buffer[4096];
        const ssize_t n = ::recv(pair[0], buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            toTerminal += static_cast<std::size_t>(n);
            terminal.onBytes(std::string_view(buffer, static_cast<std::size_t>(n)));
        }
    });

    M16CBootLoader loader(loop, *port, file);
    const auto start = Clock::now();
    loader.FormShow();
    terminal.onBytes("%%%RESET%%%\r"); // the terminal's reset, pushed by hand
    loop.serveUntil(
        [&] { return loader.outcome() != M16CBootLoader::Outcome::Running || loader.waitingForUser(); }, longest);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    watch.reset();
    ::close(pair[0]);
    ::close(pair[1]);
    return report(
        seconds, toTerminal, toStation, bytesPerSecond, loader);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s virtual|paced <bytes/s> <file.mot>\n", argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    const std::string mode = argv[1];
    const auto bytesPerSecond = static_cast<std::uint32_t>(std::stoul(argv[2]));
    return mode == "paced" ? paced(bytesPerSecond, argv[3]) : inVirtualTime(bytesPerSecond, argv[3]);
}
