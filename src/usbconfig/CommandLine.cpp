/*
 * Parses kvusbconfig's arguments into a command, and carries out --list and --set through the
 * CP210x manufacturing library. Listing enumerates devices by path, opens each one, reads its
 * identity and keeps those whose product string is in the supported list. Setting checks every
 * field and the access mode first, then finds the target, writes only the fields that differ, and
 * polls through the event loop until a device read back holds every value asked for. Each failure
 * is written to the log and to err, and its exit status is returned.
 */
#include "usbconfig/CommandLine.h"

#include <algorithm>
#include <ostream>

#include "platform/usb/UsbPermission.h"
#include "usbconfig/IdentityProgrammer.h"

namespace talvix {

namespace {

// "--name value" or "--name=value": the value, taking the next argument when needed.
std::optional<std::string> optionValue(
    const std::vector<std::string>& arguments, std::size_t& i, const std::string& name, std::string& error)
{
    // Only an exact match consumes the next argument, advancing i so the caller's loop skips it.
    // For example, {"--device", "A"} with i=0 returns "A" and leaves i=1. The form "--device="
    // yields an empty value.
    const std::string& argument = arguments[i];
    if (argument == name) {
        if (i + 1 >= arguments.size()) {
            error = name + " needs a value";
            return std::nullopt;
        }
        return arguments[++i];
    }
    // rfind with position 0 is a prefix test: it matches only text that starts with "name=".
    if (argument.rfind(name + "=", 0) == 0)
        return argument.substr(name.size() + 1);
    return std::nullopt;
}

bool matches(const DeviceIdentity& read, const DeviceIdentity& expected)
{
    // Fields the expected identity lacks are ignored. Each field it has must be present in the
    // read identity with the same text.
    return std::all_of(AllIdentityFields.begin(), AllIdentityFields.end(), [&](IdentityField field) {
        return !expected.has(field) || (read.has(field) && read.text(field) == expected.text(field));
    });
}

} // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    ParsedCommandLine parsed;
    KvUsbConfigCommand& command = parsed.command;
    std::string& error = parsed.error;
    bool list = false;
    // Parsing stops at the first error, so "--bogus -h" reports the error instead of showing help.
    // A --help or --version before any error returns at once, ignoring everything else.
    for (std::size_t i = 0; i < arguments.size() && error.empty(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "-h" || argument == "--help") {
            command.action = KvUsbConfigCommand::Help;
            return parsed;
        }
        if (argument == "-v" || argument == "--version") {
            command.action = KvUsbConfigCommand::Version;
            return parsed;
        }
        if (argument == "--list") {
            list = true;
        } else if (argument == "--first") {
            command.first = true;
        } else if (auto settings = optionValue(arguments, i, "--settings", error)) {
            command.settingsFile = *settings;
        } else if (auto device = optionValue(arguments, i, "--device", error)) {
            command.device = *device;
        } else if (auto set = optionValue(arguments, i, "--set", error)) {
            const std::size_t equals = set->find('=');
            if (equals == std::string::npos)
                error = "--set takes FIELD=VALUE, not \"" + *set + "\"";
            else
                command.sets.emplace_back(set->substr(0, equals), set->substr(equals + 1));
        } else if (error.empty()) {
            // After a missing value, every later optionValue call in the chain returns nullopt
            // without touching error, so this check keeps the "needs a value" message instead of
            // overwriting it.
            error = "unknown argument \"" + argument + "\" (kvusbconfig --help lists the options)";
        }
    }
    if (!error.empty())
        return parsed;
    // Example: "--first" alone gives target true with no sets, so it fails as nothing to write.
    // "--set vid=10C4" alone fails because it needs a target. A repeated --device simply keeps the
    // last one, and repeated --set keys are left for set() to reject.
    const bool target = command.first || !command.device.empty();
    if (list && (target || !command.sets.empty()))
        error = "--list takes no --device, --first or --set";
    else if (command.first && !command.device.empty())
        error = "--device and --first exclude each other";
    else if (target != !command.sets.empty())
        error = target ? "nothing to write: --set FIELD=VALUE is missing" : "--set needs --device ID or --first";
    // The action is filled in even when error is set, so the caller must check error first.
    command.action = list ? KvUsbConfigCommand::List : target ? KvUsbConfigCommand::Set : KvUsbConfigCommand::Window;
    return parsed;
}

std::string CommandLineHelp()
{
    return "Usage: kvusbconfig [--settings FILE]\n"
           "       kvusbconfig [--settings FILE] --list\n"
           "       kvusbconfig [--settings FILE] --device ID|--first --set FIELD=VALUE [--set FIELD=VALUE ...]\n"
           "\n"
           "Programs the USB identity of CP210x bridges of terminals. Without options the window opens.\n"
           "\n"
           "  --list             print each connected supported device: its identification, then\n"
           "                     vid, pid, serial, product, release, power and self-powered (tab-separated)\n"
           "  --device ID        the device to program, by the identification --list prints\n"
           "  --first            the first device --list prints\n"
           "  --set FIELD=VALUE  a field to write: vid, pid, release (4 hexadecimal digits), power\n"
           "                     (2 hexadecimal digits, units of 2 mA), serial, product (ASCII text),\n"
           "                     self-powered (0 or 1). pid=EA60 makes a terminal \"VCOM\", pid=EA61\n"
           "                     \"Express\"; every other field needs the administrator code in the\n"
           "                     settings file. The device is restarted and read back.\n"
           "  --settings FILE    the settings file instead of kvusbconfig.ini\n"
           "  -h, --help         this help\n"
           "  -v, --version      the version\n"
           "\n"
           "Exit status: 0 done (the device read back as asked), 1 the device or its programming\n"
           "failed, 2 a command line that cannot be carried out.\n";
}

std::string ListingLine(const std::string& id, const DeviceIdentity& identity)
{
    return id + "\t" + DescribeIdentity(identity, "\t");
}

CommandLineRun::CommandLineRun(
    EventLoop& loop, Cp210xMfgApi& library, KvUsbConfigSettings settings, std::ostream& out, std::ostream& err)
    : loop_(loop)
    , library_(library)
    , settings_(std::move(settings))
    , out_(out)
    , err_(err)
    , log_(loop)
{
    // A log that cannot start is reported, but the run goes on without stopping.
    const std::string problem = log_.start(settings_);
    if (!problem.empty())
        err_ << "kvusbconfig: " << problem << " (the log folder " << settings_.LogPath << " does not exist)"
             << std::endl;
}

int CommandLineRun::fail(int status, const std::string& message)
{
    // fail returns its status, so callers can end with a single return fail(...).
    log_.line(message);
    err_ << "kvusbconfig: " << message << std::endl;
    return status;
}

std::optional<DeviceIdentity> CommandLineRun::readDevice(std::uint32_t number, UsbStatus& status)
{
    UsbHandle handle = 0;
    status = library_.CP210x_Open(number, handle);
    if (status != usbstatus::Success)
        return std::nullopt;
    const DeviceIdentity identity = ReadDeviceIdentity(library_, handle);
    // The handle is closed as soon as the identity is read. status keeps the result of opening,
    // which is Success on this path.
    library_.CP210x_Close(handle);
    return identity;
}

std::vector<CommandLineRun::Listed> CommandLineRun::supportedDevices(int& unreadable)
{
    std::vector<Listed> devices;
    unreadable = 0;
    std::uint32_t count = 0;
    // If counting fails, the result is an empty list with nothing counted as unreadable.
    if (library_.CP210x_GetNumDevices(count) != usbstatus::Success)
        return devices;
    for (std::uint32_t number = 0; number < count; ++number) {
        std::string id;
        // Devices without a readable path are skipped silently and not counted.
        if (library_.CP210x_GetProductString(number, id, UsbDeviceString::DevicePath) != usbstatus::Success
            || id.empty())
            continue;
        UsbStatus status = usbstatus::Success;
        const std::optional<DeviceIdentity> identity = readDevice(number, status);
        if (!identity) {
            ++unreadable;
            // A device that cannot be opened is counted and reported. Access denied gets the
            // platform permission hint instead of the status text.
            fail(ExitFailed,
                status == usbstatus::AccessDenied ? usbPermissionHint(id)
                                                  : "USB device " + id + " cannot be opened: " + usbStatusText(status));
            continue;
        }
        const std::vector<std::string>& supported = settings_.SupportedList;
        // Devices without a product string, or with one missing from the supported list, are left
        // out.
        if (identity->product && std::find(supported.begin(), supported.end(), *identity->product) != supported.end())
            devices.push_back({ id, *identity });
    }
    return devices;
}

int CommandLineRun::list()
{
    // An empty supported list only produces a warning. Enumeration still runs, so devices that
    // cannot be opened still decide the exit status.
    if (settings_.SupportedList.empty())
        err_ << "kvusbconfig: " << settings_.IniFile
             << " names no supported product strings ([SUPPORTED] Device1=...): no device is listed" << std::endl;
    int unreadable = 0;
    for (const Listed& device : supportedDevices(unreadable))
        out_ << ListingLine(device.id, device.identity) << '\n';
    out_.flush();
    return unreadable == 0 ? ExitDone : ExitFailed;
}

int CommandLineRun::set(const KvUsbConfigCommand& command)
{
    // Everything asked for is checked before any device is touched.
    std::vector<IdentityField> fields;
    IdentityValues asked;
    for (const auto& [key, value] : command.sets) {
        const std::optional<IdentityField> field = IdentityFieldOfKey(key);
        if (!field)
            return fail(
                ExitUsage, "unknown field \"" + key + "\" (vid, pid, serial, product, release, power, self-powered)");
        // Each field may be given once, so a later --set cannot silently override an earlier one.
        if (std::find(fields.begin(), fields.end(), *field) != fields.end())
            return fail(ExitUsage, key + " is given twice");
        fields.push_back(*field);
        const std::string problem = ParseIdentityField(*field, value, asked);
        if (!problem.empty())
            return fail(ExitUsage, "--set " + key + "=" + value + ": " + problem);
    }
    // Example: "--set pid=EA60" alone qualifies as a device-type-only change. Adding "--set
    // vid=10C4" does not, so it then needs access mode 2.
    const bool deviceTypeOnly = fields.size() == 1 && fields.front() == IdentityField::Pid
        && (asked.pid == VcomPid || asked.pid == ExpressPid);
    if (settings_.AccessMode() != 2 && !deviceTypeOnly)
        return fail(ExitUsage,
            "without the administrator code in " + settings_.IniFile
                + " only the device type can be set: pid=EA60 (VCOM) or pid=EA61 (Express)");

    int unreadable = 0;
    const std::vector<Listed> devices = supportedDevices(unreadable);
    // With --first the target is the first supported device in enumeration order. An empty list
    // makes begin() equal end(), so that case is caught below.
    const auto target = command.first
        ? devices.begin()
        : std::find_if(devices.begin(), devices.end(), [&](const Listed& d) { return d.id == command.device; });
    if (target == devices.end())
        return fail(ExitFailed,
            command.first ? "no supported device is connected"
                          : "no supported device " + command.device + " is connected (kvusbconfig --list lists them)");
    const std::string id = target->id;
    // The device number is looked up again from the path, and a path no longer found is treated as
    // DeviceNotFound.
    const std::optional<std::uint32_t> number = FindDeviceNumber(library_, id);
    UsbHandle handle = 0;
    const UsbStatus opened = number ? library_.CP210x_Open(*number, handle) : usbstatus::DeviceNotFound;
    if (opened != usbstatus::Success)
        return fail(ExitFailed, "cannot open " + id + ": " + usbStatusText(opened));
    const DeviceIdentity before = ReadDeviceIdentity(library_, handle);
    // Both the values to write and the expected identity start from what the device holds now.
    // Each requested field is then laid over them.
    IdentityValues values = before.values();
    DeviceIdentity expected = before;
    std::vector<IdentityField> changed;
    for (const auto& [key, value] : command.sets) {
        // The key is known here, because the first loop already returned on any unknown key.
        const IdentityField field = *IdentityFieldOfKey(key);
        ParseIdentityField(field, value, values);
        expected.set(field, values);
        // A field the device lacked counts as changed. For example, a device already at pid EA60
        // with --set pid=EA60 changes nothing, so it is listed and left unwritten.
        if (!before.has(field) || before.text(field) != expected.text(field))
            changed.push_back(field);
    }
    if (changed.empty()) {
        library_.CP210x_Close(handle);
        log_.line(id + ": already " + DescribeIdentity(before, " ") + ", nothing written");
        out_ << ListingLine(id, before) << std::endl;
        return ExitDone;
    }

    // The paths of all other devices are taken before the restart, so the poll ignores them. The
    // programmed device may come back under a new path.
    std::vector<std::string> others;
    std::uint32_t count = 0;
    if (library_.CP210x_GetNumDevices(count) == usbstatus::Success)
        for (std::uint32_t other = 0; other < count; ++other) {
            std::string path;
            if (library_.CP210x_GetProductString(other, path, UsbDeviceString::DevicePath) == usbstatus::Success
                && path != id)
                others.push_back(path);
        }
    const ProgramOutcome outcome = ProgramIdentity(library_, handle, values, changed, before);
    library_.CP210x_Close(handle);
    // Each line of the programming log is prefixed with the device path.
    for (const std::string& line : outcome.log)
        log_.line(id + ": " + line);
    // Only a restart counts as success; any other outcome reports its failure text.
    if (outcome.result != ProgramOutcome::Restarted)
        return fail(ExitFailed, id + ": " + outcome.failure);

    std::string lastSeen;
    const std::optional<std::string> back = comeback(others, expected, lastSeen);
    if (!back)
        return fail(ExitFailed,
            id + " did not come back with " + DescribeIdentity(expected, " ") + " within 15 s of its restart"
                + (lastSeen.empty() ? std::string() : " (last read: " + lastSeen + ")"));
    log_.line("verified " + *back);
    out_ << *back << std::endl;
    return ExitDone;
}

std::optional<std::string> CommandLineRun::comeback(
    const std::vector<std::string>& others, const DeviceIdentity& expected, std::string& lastSeen)
{
    // Any device that was not there beside the programmed one may be it, under whatever
    // identification it now has; until it has come back, the old enumeration may still be listed
    // and reads the old values, or cannot be opened at all.
    std::optional<std::string> found;
    // A failed count skips this tick. Devices that are still listed but cannot be opened are
    // passed over until a later tick. Any read that does not match is kept in lastSeen for the
    // timeout message.
    auto poll = loop_.createTimer([&] {
        std::uint32_t count = 0;
        if (library_.CP210x_GetNumDevices(count) != usbstatus::Success)
            return;
        for (std::uint32_t number = 0; number < count && !found; ++number) {
            std::string id;
            if (library_.CP210x_GetProductString(number, id, UsbDeviceString::DevicePath) != usbstatus::Success
                || std::find(others.begin(), others.end(), id) != others.end())
                continue;
            UsbStatus status = usbstatus::Success;
            const std::optional<DeviceIdentity> read = readDevice(number, status);
            if (!read)
                continue;
            if (matches(*read, expected))
                found = ListingLine(id, *read);
            else
                lastSeen = DescribeIdentity(*read, " ");
        }
    });
    poll->setInterval(ComebackPoll);
    poll->start();
    // The event loop runs until a match is found or ComebackLimit has passed. With 15000 ms and
    // polls every 200 ms, that allows at most about 75 polls.
    loop_.serveUntil([&] { return found.has_value(); }, ComebackLimit);
    return found;
}

} // namespace talvix
