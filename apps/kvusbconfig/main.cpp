// kvusbconfig: programs the USB identity of the CP210x bridges of terminals.
//
// Without options the window opens (it needs a display). "--list" and "--device ID|--first
// --set FIELD=VALUE" do the same work without a window, for programming many terminals in a row
// (usbconfig/CommandLine.h); "--help" and "--version" print and exit. Every run reads the
// settings file (kvusbconfig.ini beside the program, or the one --settings names) for the
// supported product strings, the administrator code and the log. Devices are reached through
// libusb; the program links nothing of the communication program.

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/SignalPipe.h"
#include "platform/qt/QtLoop.h"
#include "platform/usb/LibusbCp210xMfg.h"
#include "platform/usb/LibusbDeviceWatch.h"
#include "platform/usb/LibusbSession.h"
#include "usbconfig/CommandLine.h"
#include "usbconfig/KvUsbConfigSettings.h"
#include "usbconfig/ui/TfmMain.h"

namespace {

using namespace talvix;

// Whether the arguments ask for work without the window: told before the application object is
// made, since its kind depends on it.
bool windowless(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i)
        for (const char* option : { "--list", "--set", "--device", "--first", "-h", "--help", "-v", "--version" })
            if (std::strcmp(argv[i], option) == 0
                || (std::strncmp(argv[i], option, std::strlen(option)) == 0 && argv[i][std::strlen(option)] == '='))
                return true;
    return false;
}

bool set(const char* variable)
{
    const char* value = std::getenv(variable);
    return value && *value;
}

int runWindow(const KvUsbConfigSettings& settings)
{
    std::string error;
    const std::shared_ptr<LibusbSession> session = LibusbSession::create(error);
    if (!session) {
        QMessageBox::critical(nullptr, KvUsbConfigTitle, QString::fromStdString("USB is not available: " + error));
        return ExitFailed;
    }
    QtLoop loop;
    LibusbCp210xMfg library(session);
    LibusbDeviceWatch watch(loop, session, library);
    TfmMain window(loop, library, watch, settings);
    SignalPipe stopSignals(loop, { SIGINT, SIGTERM }, [&window](int) { window.close(); });
    window.show();
    return QApplication::exec();
}

int runCommand(const KvUsbConfigCommand& command, const KvUsbConfigSettings& settings)
{
    std::string error;
    const std::shared_ptr<LibusbSession> session = LibusbSession::create(error);
    if (!session) {
        std::cerr << "kvusbconfig: USB is not available: " << error << std::endl;
        return ExitFailed;
    }
    QtLoop loop;
    LibusbCp210xMfg library(session);
    CommandLineRun run(loop, library, settings, std::cout, std::cerr);
    return command.action == KvUsbConfigCommand::List ? run.list() : run.set(command);
}

} // namespace

int main(int argc, char* argv[])
{
    const bool window = !windowless(argc, argv);
    if (window && !set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("QT_QPA_PLATFORM")) {
        // Without a display no option of the window's toolkit is to be expected either.
        const ParsedCommandLine parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
        if (!parsed.error.empty()) {
            std::cerr << "kvusbconfig: " << parsed.error << std::endl;
            return ExitUsage;
        }
        std::cerr << "kvusbconfig: there is no display to open the window on (neither DISPLAY nor "
                     "WAYLAND_DISPLAY is set); kvusbconfig --help shows the command line\n";
        return ExitUsage;
    }
    // The application takes its own options (-platform ...) out of argv.
    const std::unique_ptr<QCoreApplication> app
        = window ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(KvUsbConfigTitle);
    QCoreApplication::setApplicationVersion(KvUsbConfigVersion);

    const ParsedCommandLine parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::cerr << "kvusbconfig: " << parsed.error << std::endl;
        return ExitUsage;
    }
    const KvUsbConfigCommand& command = parsed.command;
    switch (command.action) {
    case KvUsbConfigCommand::Help:
        std::cout << CommandLineHelp();
        return ExitDone;
    case KvUsbConfigCommand::Version:
        std::cout << "kvusbconfig " << KvUsbConfigVersion << std::endl;
        return ExitDone;
    default:
        break;
    }
    const std::string settingsFile = command.settingsFile.empty()
        ? KvUsbConfigSettingsFile(QCoreApplication::applicationFilePath().toStdString())
        : command.settingsFile;
    const KvUsbConfigSettings settings = ReadKvUsbConfigSettings(settingsFile);
    return command.action == KvUsbConfigCommand::Window ? runWindow(settings) : runCommand(command, settings);
}
