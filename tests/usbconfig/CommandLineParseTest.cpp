// What the command line asks for, and the command lines that cannot be carried out.

#include <gtest/gtest.h>

#include "usbconfig/CommandLine.h"

namespace talvix::test {
namespace {

TEST(CommandLineParse, ActionsAndRefusals)
{
    using Action = KvUsbConfigCommand::Action;
    // A case counts as refused when the parser reports an error; its action is checked only when
    // it is accepted.
    struct Case {
        std::vector<std::string> arguments;
        Action action;
        bool refused;
    };
    for (const Case& c :
        {
            // No arguments opens the window. --version wins over --list. --set needs --device or
            // --first, and --first needs --set. --device and --first together are refused, as are
            // --list with --first, a set without "=", a misspelled option and a bare argument.
            Case { {}, Action::Window, false },
            Case { { "--settings", "/etc/kv.ini" }, Action::Window, false },
            Case { { "--list" }, Action::List, false },
            Case { { "--first", "--set", "pid=EA61" }, Action::Set, false },
            Case { { "--device=usb:1-1:10c4:ea60:0001", "--set=serial=A=B", "--set", "pid=EA61" }, Action::Set, false },
            Case { { "--list", "--version" }, Action::Version, false },
            Case { { "--set", "pid=EA61" }, Action::Set, true },
            Case { { "--first" }, Action::Set, true },
            Case { { "--first", "--device", "x", "--set", "pid=EA61" }, Action::Set, true },
            Case { { "--list", "--first" }, Action::List, true },
            Case { { "--first", "--set", "pid" }, Action::Set, true },
            Case { { "--device" }, Action::Set, true },
            Case { { "--lsit" }, Action::Window, true },
            Case { { "usb:1-1" }, Action::Window, true },
        }) {
        const ParsedCommandLine parsed = ParseCommandLine(c.arguments);
        // The arguments are joined only to name the failing case in the message.
        std::string line;
        for (const std::string& argument : c.arguments)
            line += argument + " ";
        EXPECT_EQ(!parsed.error.empty(), c.refused) << line << parsed.error;
        if (!c.refused) {
            EXPECT_EQ(parsed.command.action, c.action) << line;
        }
    }
    // "--set=serial=A=B" splits at the first "=", so the value keeps its own "=". The "=" forms of
    // --device and --settings are taken as well.
    const KvUsbConfigCommand set
        = ParseCommandLine({ "--device=usb:1-1:10c4:ea60:0001", "--set=serial=A=B", "--settings=kv.ini" }).command;
    EXPECT_EQ(set.device, "usb:1-1:10c4:ea60:0001");
    EXPECT_EQ(set.sets, (std::vector<std::pair<std::string, std::string>> { { "serial", "A=B" } }));
    EXPECT_EQ(set.settingsFile, "kv.ini");
}

} // namespace
} // namespace talvix::test
