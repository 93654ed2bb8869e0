#pragma once
// kvusbconfig without its window, for programming many terminals in a row:
//
//   kvusbconfig --list
//   kvusbconfig --device ID | --first  --set KEY=VALUE [--set KEY=VALUE ...]
//
// --list prints each connected supported device on a line of its own: the identification, then
// vid, pid, serial, product, release, power and self-powered as key=value, separated by tabs.
// --set writes the given fields of one device (keys and value formats as in that listing: numbers
// in hexadecimal, power in units of 2 mA, self-powered 0 or 1), restarts the device, waits until
// it has come back and reads it again. Values are checked as the window checks them; without the
// administrator code in the settings file only the device type can be set (pid=EA60 "VCOM" or
// pid=EA61 "Express"). Fields that already hold the value are not written, and a device that
// already has every value is left alone.
//
// Exit status: 0 when done (for --set: the device read back has every value asked for), 1 when
// the device or its programming failed, 2 for a command line that cannot be carried out. Every
// failure is one line "kvusbconfig: ..." on standard error.

#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Cp210xMfgApi.h"
#include "platform/EventLoop.h"
#include "usbconfig/DeviceIdentity.h"
#include "usbconfig/KvUsbConfigLog.h"
#include "usbconfig/KvUsbConfigSettings.h"

namespace talvix {

struct KvUsbConfigCommand {
    enum Action { Window, Help, Version, List, Set };
    Action action = Window;
    // The settings file named with --settings; empty for the program's own.
    std::string settingsFile;
    // --device ID; empty with --first.
    std::string device;
    bool first = false;
    std::vector<std::pair<std::string, std::string>> sets;
};

inline constexpr int ExitDone = 0;
inline constexpr int ExitFailed = 1;
inline constexpr int ExitUsage = 2;

// The command the arguments (without the program name) ask for, or why they cannot be taken.
struct ParsedCommandLine {
    KvUsbConfigCommand command;
    std::string error;
};
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

std::string CommandLineHelp();

// Runs --list or --set against the library, with the settings as the window takes them (the
// supported product strings, the administrator code, the log).
class CommandLineRun {
public:
    // How long a restarted device may take to come back, and how often it is looked for.
    static constexpr Millis ComebackLimit { 15000 };
    static constexpr Millis ComebackPoll { 200 };

    CommandLineRun(
        EventLoop& loop, Cp210xMfgApi& library, KvUsbConfigSettings settings, std::ostream& out, std::ostream& err);
    int list();
    int set(const KvUsbConfigCommand& command);

private:
    struct Listed {
        std::string id;
        DeviceIdentity identity;
    };
    // The connected supported devices; a device that cannot be opened is reported on err and
    // counted in unreadable.
    std::vector<Listed> supportedDevices(int& unreadable);
    // Reads the device of number, when it can be opened.
    std::optional<DeviceIdentity> readDevice(std::uint32_t number, UsbStatus& status);
    std::optional<std::string> comeback(
        const std::vector<std::string>& others, const DeviceIdentity& expected, std::string& lastSeen);
    int fail(int status, const std::string& message);

    EventLoop& loop_;
    Cp210xMfgApi& library_;
    KvUsbConfigSettings settings_;
    std::ostream& out_;
    std::ostream& err_;
    KvUsbConfigLog log_;
};

// The line --list prints for a device.
std::string ListingLine(const std::string& id, const DeviceIdentity& identity);

} // namespace talvix
