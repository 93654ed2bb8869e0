// talvix5: the communication program for handheld data-collection terminals.
//
// "talvix5 --headless [settings file]" runs the stations of the settings file without widgets:
// the main window's logic on the Qt event loop, every dialog answered without asking (see
// shell/headless/NonInteractiveDialogs.h), one line per station mode change and stored file on
// standard output, messages on standard error. SIGINT or SIGTERM ends it in order: stations
// closed, settings saved when changed, the log on disk, exit status 0. A start that fails
// (no settings file, stations that cannot be created) exits with 1.
// Without --headless the window opens (WindowedProgram.h); without a display to open it on the
// program says so and exits with 2. The window's libraries are linked, but a run without the
// window (--headless, --help, --version) starts only a QCoreApplication and never touches them.

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <utility>

#include "Version.h"
#include "WindowedProgram.h"
#include "platform/SignalPipe.h"
#include "platform/qt/QtLoop.h"
#include "platform/qt/QtProcessStarter.h"
#include "platform/usb/UsbBackends.h"
#include "shell/SettingsLayout.h"
#include "shell/headless/HeadlessProgram.h"
#include "shell/headless/HeadlessReport.h"
#include "station/UsbWatchers.h"
#include "station/headless/HeadlessStations.h"

namespace {

using namespace talvix;

constexpr int StartFailed = 1;
constexpr int UsageError = 2;

// The bytes of the command-line argument that Qt decoded to `decoded`: a file name need not be
// valid in the locale's encoding, and its decoded form would name another file.
std::string rawArgument(int argc, char* argv[], const QString& decoded)
{
    for (int i = 1; i < argc; ++i)
        if (QString::fromLocal8Bit(argv[i]) == decoded)
            return argv[i];
    return QFile::encodeName(decoded).toStdString();
}

int runHeadless(const std::string& settingsArgument)
{
    // A reader of the report that goes away must not end the stations' work with SIGPIPE; the
    // lines are then simply lost.
    std::signal(SIGPIPE, SIG_IGN);
    QtLoop loop;
    HeadlessDialogs dialogs(std::cerr);
    StreamHeadlessReport report(std::cout);
    // USB terminals: the back end TALVIX5_USB chooses (see README), made when first needed.
    ChosenUsbBackend usb(loop, std::getenv(UsbBackendVariable),
        [](const std::string& notice) { std::cerr << "talvix5: " << notice << std::endl; });
    UsbWatchers usbWatchers(loop, usb);
    HeadlessStationFactory stations(loop, dialogs, report, std::cerr, &usb);
    QtProcessStarter processes;
    HeadlessProgram program({ loop, dialogs, stations, processes, &usbWatchers }, ExecutableFolder(), settingsArgument);
    // Installed before the start, so a signal during it is served as soon as the loop runs.
    // Ctrl-C in a terminal may reach the program together with the SIGTERM of a script that
    // started it: the stop is announced and begun once.
    bool stopping = false;
    SignalPipe stopSignals(loop, { SIGINT, SIGTERM }, [&program, &stopping](int signalNumber) {
        if (std::exchange(stopping, true))
            return;
        std::cout << "talvix5 headless: stopping on " << (signalNumber == SIGINT ? "SIGINT" : "SIGTERM") << std::endl;
        program.close();
        QCoreApplication::quit();
    });
    if (!program.start())
        return StartFailed;
    std::cout << "talvix5 headless: running" << std::endl;
    return QCoreApplication::exec();
}

// Whether this run opens the window: told from the raw arguments, since the kind of application
// object must be chosen before Qt parses them.
bool opensWindow(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i)
        for (const char* windowless : { "--headless", "-h", "--help", "--help-all", "-v", "--version" })
            if (std::strcmp(argv[i], windowless) == 0)
                return false;
    return true;
}

bool set(const char* variable)
{
    const char* value = std::getenv(variable);
    return value && *value;
}

// X11, Wayland, or a platform chosen by hand (offscreen, vnc ...).
bool displayAvailable()
{
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char* argv[])
{
    const bool window = opensWindow(argc, argv);
    if (window && !displayAvailable()) {
        std::cerr
            << "talvix5: there is no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
               "Run the stations without a window with: talvix5 --headless [settings file]\n";
        return UsageError;
    }
    const std::unique_ptr<QCoreApplication> app
        = window ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName("talvix5");
    QCoreApplication::setApplicationVersion(TALVIX_VERSION);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Talvix5 - communication program for handheld data-collection terminals.\n\n"
        "--headless runs the stations of the settings file without a window: every question is\n"
        "answered without asking (confirmations: No; file choosers and the options dialog:\n"
        "cancelled; the password: refused, so a password-guarded action does not happen while a\n"
        "password is set). Each station mode change and each stored file is one line on standard\n"
        "output:\n"
        "  station <n> mode <ModeName> snr <serial> rec <records> [file <path>]\n"
        "SIGINT or SIGTERM closes the stations in order and exits with 0.\n\n"
        "Without --headless the window opens (it needs a display: DISPLAY or WAYLAND_DISPLAY).\n"
        "The environment variable TALVIX5_USB chooses the USB back end: libusb (default), sim:<n>\n"
        "(n simulated terminals) or off.");
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption headless("headless", "Run the stations without a window.");
    parser.addOption(headless);
    const QCommandLineOption screenshot(
        "screenshot", "With the window: save a picture of it (PNG) as it closes.", "file");
    parser.addOption(screenshot);
    const QCommandLineOption report(
        "report", "With the window: print the station lines of --headless on standard output as well.");
    parser.addOption(report);
    parser.addPositionalArgument(
        "settings", "The settings file (default: Talvix5.ini in the settings folder).", "[settings file]");
    parser.process(*app);

    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1) {
        std::cerr << "talvix5: only one settings file can be given\n";
        return UsageError;
    }
    const std::string settings = positional.isEmpty() ? std::string() : rawArgument(argc, argv, positional.front());
    if (window)
        return RunWindowed({ settings, parser.value(screenshot), parser.isSet(report) });
    return runHeadless(settings);
}
