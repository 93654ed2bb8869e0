// XModem throughput of our engine, for bench/xmodem_throughput.sh.
//
//   xmodem_throughput receive <tty> <file>   our receive on a serial device; prints bytes/s
//   xmodem_throughput send <tty> <file>      our send on a serial device; prints bytes/s
//   xmodem_throughput virtual <bytes/s> <file> our send to our receive over an in-memory line
//       of that speed, in virtual time (machine load plays no part); prints bytes/s
//   xmodem_throughput paced <bytes/s> <file> over a line paced to that speed, three transfers
//       of <file>: our receive (on TCP) from "sx", our send to "rx -c", and lrzsz against itself
//       (sx to rx -c) on the same line; prints bytes/s of each
//   xmodem_throughput upload <port> <rounds> <file> an app package upload to the simulated
//       terminal on 127.0.0.1:<port> over loopback TCP: "XP", then our send (the station's port
//       and engine) against "sx" on a connection of its own, in interleaved rounds; prints the
//       median bytes/s of ours and of sx
//
// Rates count the file's bytes over the time from the start of the transfer to its finish.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "BenchLinks.h"
#include "ChildProcess.h"
#include "platform/ProfileFile.h"
#include "platform/VirtualLoop.h"
#include "platform/qt/QtLoop.h"
#include "port/MemoryLink.h"
#include "port/StandardDevices.h"
#include "port/StandardPortBackends.h"
#include "port/TXmProtocol.h"

using namespace talvix;
using namespace talvix::bench;

namespace {

constexpr Millis longestTransfer { 3'600'000 };

double rate(std::uintmax_t bytes, Clock::duration elapsed)
{
    return static_cast<double>(bytes) / std::chrono::duration<double>(elapsed).count();
}

// Runs one transfer of our engine on `port`; its finish code and the file's bytes per second
// (for a receive, of the file as received).
std::pair<int, double> runOurs(QtLoop& loop, TWsComPort& port, bool receive, const std::string& file)
{
    TXmProtocol engine(port);
    std::optional<int> code;
    engine.SetOnProtocolFinish([&](int c) { code = c; });
    const auto start = Clock::now();
    if (receive) {
        engine.SetFileName(file);
        engine.StartReceive();
    } else {
        engine.SetFileMask(file);
        engine.StartTransmit();
    }
    loop.serveUntil([&] { return code.has_value(); }, longestTransfer);
    const auto elapsed = Clock::now() - start;
    std::error_code ec;
    return { code.value_or(1), rate(std::filesystem::file_size(file, ec), elapsed) };
}

int onSerialDevice(QtLoop& loop, bool receive, const std::string& tty, const std::string& file)
{
    const std::string settingsPath
        = std::filesystem::temp_directory_path() / ("xmodem-bench-" + std::to_string(::getpid()) + ".ini");
    ProfileFile settings(settingsPath);
    settings.writeString("ComPorts", "COM1", tty);
    TWsComPort port(loop, standardPortDevices(loop, ComPortNames(&settings)));
    port.SetComNumber(1);
    port.SetBaud(115200);
    port.SetOutSize(1024);
    port.SetOpen(true);
    const auto [code, bytesPerSecond] = runOurs(loop, port, receive, file);
    std::filesystem::remove(settingsPath);
    if (code != 0) {
        std::fprintf(stderr, "transfer failed: %d\n", code);
        return 1;
    }
    std::printf("%.0f\n", bytesPerSecond);
    return 0;
}

// lrzsz with one end of a socket pair as its line.
struct Lrzsz {
    Lrzsz(const std::vector<std::string>& argv, const std::string& folder)
    {
        int pair[2];
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
        fd = pair[0];
        process = std::make_unique<test::ChildProcess>(argv, pair[1], folder);
        ::close(pair[1]);
    }
    ~Lrzsz() { ::close(fd); }
    int fd;
    std::unique_ptr<test::ChildProcess> process;
};

int paced(QtLoop& loop, std::uint32_t bytesPerSecond, const std::string& file)
{
    const std::uintmax_t size = std::filesystem::file_size(file);
    const std::filesystem::path folder
        = std::filesystem::temp_directory_path() / ("xmodem-paced-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(file, folder / "source.bin", std::filesystem::copy_options::overwrite_existing);

    const auto ours = [&](bool receive, const std::vector<std::string>& argv) {
        Listener listener;
        TWsComPort port(loop, standardPortDevices(loop, ComPortNames()));
        port.SetDeviceLayer(TDeviceLayer::dlWinsock);
        port.SetWsAddress("127.0.0.1");
        port.SetWsPort(listener.port());
        port.SetOutSize(1024);
        port.SetOpen(true);
        loop.serveUntil([&] { return listener.accept(); }, Millis { 5000 });
        Lrzsz peer(argv, folder);
        PacedRelay line(listener.client(), peer.fd, bytesPerSecond);
        const auto [code, r]
            = runOurs(loop, port, receive, (folder / (receive ? "RECEIVED.TMP" : "source.bin")).string());
        return code == 0 ? r : 0.0;
    };
    const double ourReceive = ours(true, { "sx", "source.bin" });
    const double ourSend = ours(false, { "rx", "-c", "out.bin" });

    double theirs = 0;
    {
        Lrzsz receiver({ "rx", "-c", "theirs.bin" }, folder);
        const auto start = Clock::now();
        Lrzsz sender({ "sx", "source.bin" }, folder);
        PacedRelay line(receiver.fd, sender.fd, bytesPerSecond);
        loop.serveUntil([&] { return receiver.process->exited(); }, longestTransfer);
        theirs = receiver.process->exitCode() == 0 ? rate(size, Clock::now() - start) : 0.0;
    }
    std::filesystem::remove_all(folder);
    std::printf("%.0f %.0f %.0f\n", ourReceive, ourSend, theirs);
    return ourReceive > 0 && ourSend > 0 ? 0 : 1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// A connected TCP socket to 127.0.0.1:port, blocking, without Nagle's delay; -1 on failure.
int connectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    const int one = 1;
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// Uploads to an app terminal listening on 127.0.0.1:port (talvix5-termsim, generation 40): "XP"
// and the package by XModem, as a station sends it (its port, its engine) and as "sx" sends it
// over a connection of its own. Each rate counts from "XP" until the sender has its last answer.
int uploads(QtLoop& loop, int terminalPort, int rounds, const std::string& file)
{
    const std::uintmax_t size = std::filesystem::file_size(file);
    const std::string folder = std::filesystem::path(file).parent_path().string();
    std::vector<double> ours, theirs;
    for (int round = 0; round < rounds; ++round) {
        {
            TWsComPort port(loop, standardPortDevices(loop, ComPortNames()));
            port.SetDeviceLayer(TDeviceLayer::dlWinsock);
            port.SetWsAddress("127.0.0.1");
            port.SetWsPort(std::to_string(terminalPort));
            port.SetOutSize(StandardPortBackends::StationOutSize);
            bool connected = false;
            port.SetOnWsConnect([&] { connected = true; });
            port.SetOpen(true);
            loop.serveUntil([&] { return connected; }, Millis { 5000 });
            TXmProtocol engine(port);
            std::optional<int> code;
            engine.SetOnProtocolFinish([&](int c) { code = c; });
            const auto start = Clock::now();
            port.PutString("XP\r");
            engine.SetFileMask(file);
            engine.StartTransmit();
            loop.serveUntil([&] { return code.has_value(); }, longestTransfer);
            ours.push_back(code == 0 ? rate(size, Clock::now() - start) : 0.0);
            port.SetOpen(false);
            loop.serveUntil([] { return false; }, Millis { 100 });
        }
        {
            const int fd = connectTo(terminalPort);
            const auto start = Clock::now();
            [[maybe_unused]] auto n = ::write(fd, "XP\r", 3);
            test::ChildProcess sender({ "sx", std::filesystem::path(file).filename().string() }, fd, folder);
            loop.serveUntil([&] { return sender.exited(); }, longestTransfer);
            theirs.push_back(sender.exitCode() == 0 ? rate(size, Clock::now() - start) : 0.0);
            ::close(fd);
            loop.serveUntil([] { return false; }, Millis { 100 });
        }
    }
    std::printf("%.0f %.0f\n", median(ours), median(theirs));
    return median(ours) > 0 && median(theirs) > 0 ? 0 : 1;
}

// Our sender at the terminal end of an in-memory line, our receiver at the station end.
int inVirtualTime(std::uint32_t bytesPerSecond, const std::string& file)
{
    VirtualLoop loop;
    MemoryLink link(loop, bytesPerSecond);
    TWsComPort station(loop, { [&](const TWsComPort&) { return link.makeStationEnd(); }, {} });
    TWsComPort terminal(loop, { [&](const TWsComPort&) { return link.makeTerminalEnd(); }, {} });
    for (TWsComPort* p : { &station, &terminal }) {
        p->SetComNumber(1);
        p->SetOutSize(1024);
        p->SetOpen(true);
    }
    TXmProtocol receiver(station);
    TXmProtocol sender(terminal);
    std::optional<int> received;
    std::optional<int> sent;
    receiver.SetOnProtocolFinish([&](int code) { received = code; });
    sender.SetOnProtocolFinish([&](int code) { sent = code; });
    const std::string target = file + ".received";
    receiver.SetFileName(target);
    sender.SetFileMask(file);
    const Millis start = loop.now();
    receiver.StartReceive();
    sender.StartTransmit();
    loop.serveUntil([&] { return received && sent; }, longestTransfer);
    const double seconds = std::chrono::duration<double>(loop.now() - start).count();
    std::filesystem::remove(target);
    if (received != 0 || sent != 0) {
        std::fprintf(stderr, "transfer failed\n");
        return 1;
    }
    std::printf("%.0f\n", static_cast<double>(std::filesystem::file_size(file)) / seconds);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && !(argc == 5 && std::string(argv[1]) == "upload")) {
        std::fprintf(stderr, "usage: %s receive|send <tty> <file> | virtual|paced <bytes/s> <file>\n", argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    QtLoop loop;
    const std::string mode = argv[1];
    const std::string file = argv[3];
    if (mode == "paced")
        return paced(loop, static_cast<std::uint32_t>(std::stoul(argv[2])), file);
    if (mode == "upload" && argc == 5)
        return uploads(loop, std::stoi(argv[2]), std::stoi(argv[3]), argv[4]);
    if (mode == "virtual")
        return inVirtualTime(static_cast<std::uint32_t>(std::stoul(argv[2])), file);
    return onSerialDevice(loop, mode == "receive", argv[2], file);
}
