// talvix5-termsim: simulated handheld terminals for the demo, the tests and the benchmarks, on TCP
// ports (as a network serial server offers them), on pseudo-terminals (for serial stations) and,
// where umockdev is installed, on emulated USB bridges (for USB stations).
// It prints one line per connection, per command received and per transfer, and ends with exit
// code 0 on SIGINT or SIGTERM, removing its links.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <csignal>
#include <cstdio>
#include <list>
#include <optional>

#include "PtyTerminal.h"
#include "TcpTerminalServer.h"
#include "TerminalSet.h"
#ifdef TALVIX_TERMSIM_USB
#include "UsbTerminals.h"
#endif
#include "Version.h"
#include "platform/SignalPipe.h"
#include "platform/qt/QtLoop.h"

using namespace talvix;
using namespace talvix::termsim;

namespace {

// Shown by --help above the option list, through setApplicationDescription.
const char* const description = R"(Simulated handheld terminals for Talvix5.

Each --tcp PORT listens like a network serial server (raw bytes, no Telnet); every connection is
served by a terminal of its own, and a terminal whose connection closed waits for the next
connection to that port with its records and lock flag as they were. PORT 0 takes a free port;
the "listening on" line names it. Each --pty PATH makes a pseudo-terminal and a symbolic link to
it at PATH, for a serial station; the link is removed at exit.

Terminal n (counted from 0 in the order they are made) has the serial number --serial + n. It
answers the status poll V/S and the clock poll T, obeys T0, T1, CLRMEM, S/N:, SETTIM:, CLRERR, UA
and BP, and sends its data by XModem-CRC on XD (XD:name for a named file, XDMPERR for its error
log). It takes programs: in its boot program (BP) an XModem upload after X; below generation 40 a
download through its M16C boot monitor after %%%RESET%%% (flash unlocked by --security-key); from
generation 40 on an app package by XModem after XP. A program names its versions with what-strings
("@(#)SCAN1 1.24"), which the terminal reports from then on. New records come every --every
seconds and on SIGUSR1, --new-records at a time; records already marked transmitted (T1) are
replaced by them. SIGINT and SIGTERM end the program.

--usb N plugs N terminals on emulated CP210x bridges (USBXpress mode, product string
--usb-product, the terminal's serial number as the bridge's) into a umockdev test bed, and prints
"usb testbed UMOCKDEV_DIR=<folder>". A talvix5 run with that UMOCKDEV_DIR under umockdev-wrapper
sees these bridges through its real libusb code:
  UMOCKDEV_DIR=<folder> umockdev-wrapper talvix5 --headless settings.ini)";

// Both bounds are inclusive. Empty or non-numeric text fails. For example, "65536" with max 65535
// gives nullopt.
std::optional<long> number(const QString& text, long min, long max)
{
    bool ok = false;
    const long value = text.toLong(&ok);
    if (!ok || value < min || value > max)
        return std::nullopt;
    return value;
}

// Exit code 2 marks a usage error. This differs from the 1 returned when a port or pseudo-terminal
// cannot be opened, and from the loop's 0 after SIGINT or SIGTERM.
[[noreturn]] void fail(const std::string& message)
{
    std::fprintf(stderr, "talvix5-termsim: %s\n", message.c_str());
    std::exit(2);
}

// value() returns the option's default when it wasn't given, so an option with a default is always
// checked. Without a default, an unset option reads as empty text and fails, which is why the
// optional faults below check isSet() first.
long numberOption(const QCommandLineParser& parser, const QString& name, long min, long max)
{
    const auto value = number(parser.value(name), min, max);
    if (!value)
        fail("--" + name.toStdString() + " needs a number from " + std::to_string(min) + " to " + std::to_string(max));
    return *value;
}

} // namespace

int main(int argc, char* argv[])
{
#ifdef TALVIX_TERMSIM_USB
    // This must run before anything is built, because on success execv replaces the whole process.
    // It returns only when nothing needs to be done or the restart failed.
    runUnderUmockdevWhenAskedForUsb(argc, argv);
#endif
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("talvix5-termsim");
    QCoreApplication::setApplicationVersion(TALVIX_VERSION);

    QCommandLineParser parser;
    parser.setApplicationDescription(description);
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        { "tcp", "Serve terminals on TCP port <port> (repeatable).", "port" },
        { "bind", "Address the TCP ports listen on (default 127.0.0.1).", "address", "127.0.0.1" },
        { "pty", "Make a pseudo-terminal linked at <path> (repeatable).", "path" },
        { "serial", "Serial number of the first terminal, up to six digits (default 123456).", "number", "123456" },
        { "generation", "Two digits of the V line (default 20; odd: update accepted; 30 and up: four-digit years).",
            "number", "20" },
        { "records", "Records at the start, generated with header and footer lines (default 10).", "count", "10" },
        { "records-file", "Data memory at the start: the contents of <file> instead of generated records.", "file" },
        { "header-name", "File name the header line of generated records names.", "name" },
        { "config-file", "Configuration at the start (sent on XDC): the contents of <file> instead of the default of "
                         "the generation.",
            "file" },
        { "lock", "Lock flag at the start: T0, T1 (transmitted), T2 (inhibited) or T3 (default T0).", "flag", "T0" },
        { "answer-delay", "Delay of every answer in milliseconds (default 0).", "ms", "0" },
        { "new-records", "Records added by --every and SIGUSR1 (default 5).", "count", "5" },
        { "every", "Add new records every <seconds> seconds (default 0: never).", "seconds", "0" },
        { "stall-after", "Fault: the XModem sender falls silent after <blocks> blocks.", "blocks" },
        { "drop-after", "Fault: a TCP connection is dropped after <blocks> blocks of a transfer.", "blocks" },
        { "noise", "Fault: every <n>-th byte the terminal sends is inverted.", "n" },
        { "ap", "Application text of the AP line (default \" SCAN1 1.23\").", "text", " SCAN1 1.23" },
        { "os", "Operating system text of the OS line (default \" OSYS1 1.05\").", "text", " OSYS1 1.05" },
        { "security-key", "Flash security key of the boot monitor, four characters (default 4711).", "key", "4711" },
        { "erase-ms", "Time the boot monitor takes to erase its flash (default 500).", "ms", "500" },
        { "keep-programs", "Write every program a terminal receives into <folder>.", "folder" },
        { "quiet", "Print connections and transfers only, no line per command." },
        { "usb", "Plug <count> terminals on emulated USB bridges into a umockdev test bed.", "count" },
        { "usb-product", "Product string of the USB bridges (default KV Terminal USB).", "text", "KV Terminal USB" },
    });
    // process() handles --help, --version and unknown options by printing and exiting, so the code
    // below sees only accepted options.
    parser.process(app);

    TerminalSettings settings;
    settings.serialBase = numberOption(parser, "serial", 0, 999999);
    // The generation is two digits, 0 to 99, as printed in the V line.
    settings.config.generation = static_cast<int>(numberOption(parser, "generation", 0, 99));
    settings.records = static_cast<int>(numberOption(parser, "records", 0, 99999));
    settings.config.recordFormat.headerFileName = parser.value("header-name").toStdString();
    settings.config.answerDelay = Millis { numberOption(parser, "answer-delay", 0, 60000) };
    settings.quiet = parser.isSet("quiet");
    settings.config.ap = parser.value("ap").toStdString();
    settings.config.os = parser.value("os").toStdString();
    settings.config.monitor.securityKey = parser.value("security-key").toStdString();
    // The size is counted in bytes of the UTF-8 text, so a non-ASCII character uses more than one
    // of the four.
    if (settings.config.monitor.securityKey.size() != 4)
        fail("--security-key needs four characters");
    settings.config.monitor.eraseTime = Millis { numberOption(parser, "erase-ms", 0, 600000) };
    settings.keepPrograms = parser.value("keep-programs").toStdString();
    // toUpper lets "t1" count as T1.
    const QString lock = parser.value("lock").toUpper();
    if (lock.size() != 2 || lock[0] != 'T' || lock[1] < '0' || lock[1] > '3')
        fail("--lock needs T0, T1, T2 or T3");
    // The enum is given the character '0' to '3' itself, not the numbers 0 to 3.
    settings.config.lock = static_cast<sim::LockFlag>(lock[1].toLatin1());
    // The fault settings are changed only when the option is given. Otherwise the config keeps the
    // defaults of sim::SimTerminalConfig.
    if (parser.isSet("stall-after"))
        settings.config.transferFaults.stallAfterBlocks
            = static_cast<int>(numberOption(parser, "stall-after", 0, 1 << 30));
    if (parser.isSet("drop-after"))
        settings.config.transferFaults.dropAfterBlocks
            = static_cast<int>(numberOption(parser, "drop-after", 0, 1 << 30));
    // The minimum is 1: n counts bytes between corrupted ones.
    if (parser.isSet("noise"))
        settings.config.noise.corruptEvery = static_cast<int>(numberOption(parser, "noise", 1, 1 << 30));

    // The file is read once here. Its contents go to TerminalSet, which hands them to each
    // terminal it makes. settings.recordsFile keeps only the path, and a non-empty path tells
    // create() to use these contents.
    std::string recordsFile;
    if (parser.isSet("records-file")) {
        settings.recordsFile = parser.value("records-file").toStdString();
        // A file that cannot be opened ends the tool with code 2. An empty file is accepted as
        // empty data memory.
        QFile file(parser.value("records-file"));
        if (!file.open(QIODevice::ReadOnly))
            fail("cannot read " + settings.recordsFile);
        const QByteArray bytes = file.readAll();
        recordsFile.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    if (parser.isSet("config-file")) {
        QFile file(parser.value("config-file"));
        if (!file.open(QIODevice::ReadOnly))
            fail("cannot read " + parser.value("config-file").toStdString());
        const QByteArray bytes = file.readAll();
        settings.configuration.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    // At least one record per addition, so SIGUSR1 and --every always add something.
    const int newRecords = static_cast<int>(numberOption(parser, "new-records", 1, 99999));
    // At most 86400 seconds (one day). The default 0 means no timer is made.
    const long everySeconds = numberOption(parser, "every", 0, 86400);
    // Only a literal address parses; a host name gives a null address and is rejected.
    const QHostAddress address(parser.value("bind"));
    if (address.isNull())
        fail("--bind needs an IP address");
    // Without --usb the count is 0. With it, from 1 to 40 bridges.
    const int usbTerminals = parser.isSet("usb") ? static_cast<int>(numberOption(parser, "usb", 1, 40)) : 0;
#ifndef TALVIX_TERMSIM_USB
    // The option is still parsed in a build without USB, so asking for it gives this message
    // instead of an unknown-option error.
    if (usbTerminals > 0)
        fail("--usb needs umockdev, which this build was made without (install libumockdev-dev and build again)");
#endif
    // This check comes after every value is parsed, so a bad value is reported before a missing
    // front end.
    if (parser.values("tcp").isEmpty() && parser.values("pty").isEmpty() && usbTerminals == 0)
        fail("nothing to serve: give --tcp PORT, --pty PATH or --usb COUNT (see --help)");

    QtLoop loop;
    // It is declared before every front end, so it is destroyed after them. The servers,
    // pseudo-terminals and bridges all hold a reference to it.
    TerminalSet terminals(loop, settings, recordsFile);
    // A std::list never moves its elements as it grows. TcpTerminalServer holds a QTcpServer, a
    // QObject that can be neither moved nor copied, so a vector could not hold it.
    std::list<TcpTerminalServer> servers;
    for (const QString& port : parser.values("tcp")) {
        const auto value = number(port, 0, 65535);
        if (!value)
            fail("--tcp needs a port number from 0 to 65535");
        // The server has already printed why it failed. Returning destroys the servers made before
        // it, along with the set.
        if (!servers.emplace_back(terminals, address, static_cast<quint16>(*value)).listening())
            return 1;
    }
    std::list<PtyTerminal> ptys;
    for (const QString& path : parser.values("pty"))
        if (!ptys.emplace_back(loop, terminals, path.toStdString()).ready())
            return 1;
#ifdef TALVIX_TERMSIM_USB
    // std::optional builds the non-copyable object in place and only when asked. Declared after
    // terminals, it is destroyed first, so the bridges are unplugged while their terminals still
    // exist.
    std::optional<UsbTerminals> usb;
    if (usbTerminals > 0)
        usb.emplace(loop, terminals, usbTerminals, parser.value("usb-product").toStdString());
#endif

    // SIGUSR1 adds records to every terminal and keeps running. SIGINT and SIGTERM quit the loop,
    // which gives exit code 0.
    SignalPipe signalPipe(loop, { SIGINT, SIGTERM, SIGUSR1 }, [&](int signal) {
        if (signal == SIGUSR1)
            terminals.addRecords(newRecords);
        else
            QCoreApplication::quit();
    });
    std::unique_ptr<Timer> newRecordsTimer;
    if (everySeconds > 0) {
        newRecordsTimer = loop.createTimer([&] { terminals.addRecords(newRecords); });
        // The interval is in milliseconds: --every 30 gives 30000 ms.
        newRecordsTimer->setInterval(Millis { everySeconds * 1000 });
        newRecordsTimer->start();
    }
    const int code = QCoreApplication::exec();
    // This prints while the servers, pseudo-terminals and bridges still exist. They are torn down
    // after the return, in reverse order of declaration.
    printLine("stopped");
    return code;
}
