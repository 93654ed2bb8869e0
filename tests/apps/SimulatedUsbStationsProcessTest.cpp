// talvix5 --headless with USB terminals on the simulated bus (TALVIX5_USB=sim:2): each terminal
// becomes a USB station of its own, numbered -1 and -2, and its records are received.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "support/ChildProcess.h"
#include "support/TempDir.h"

using namespace talvix::test;
using namespace std::chrono_literals;

namespace {

TEST(SimulatedUsbStations, EveryTerminalOnTheBusBecomesAStationAndIsReceived)
{
    TempDir root;
    std::filesystem::create_directories(root / "data");
    // The settings turn USB on, name one supported device and switch automatic receiving on.
    // DataFileName has %S in it, and the test expects the terminal's serial number in its place,
    // as in usb-200001.txt.
    WriteFile(root / "Talvix5.ini",
        "[MainWnd]\nVersion=500\nLogLevel=0\nUsbEnable=1\nChildNo=0\n"
        "[SUPPORTED]\nDevice1=KV Terminal USB\n"
        "[USB]\nAutoRec=1\nAutoSetTime=0\nDataPath="
            + (root / "data/") + "\nDataFileName=usb-%S.txt\n");
    // With TALVIX5_USB=sim:2 the process gets two simulated terminals, and the loop below expects
    // their serials to be 200001 and 200002.
    ChildProcess talvix5(TALVIX5_BINARY, { "--headless", root / "Talvix5.ini" },
        { "HOME=" + root.path(), "XDG_DATA_HOME=" + (root / "xdg"), "TALVIX5_USB=sim:2" });
    for (const std::string serial : { "200001", "200002" }) {
        const auto line = talvix5.waitForLineContaining("file " + (root / ("data/usb-" + serial + ".txt")), 30s);
        ASSERT_TRUE(line) << talvix5.out() << talvix5.err();
        const bool first = serial == "200001";
        // rfind with position 0 only checks that the line starts with the prefix. The first
        // serial's station must be -1 and the second's -2.
        EXPECT_EQ(line->rfind(first ? "station -1 " : "station -2 ", 0), 0u) << *line;
        const std::string stored = ReadFile(root / ("data/usb-" + serial + ".txt"));
        EXPECT_NE(stored.find("%%STX/" + serial), std::string::npos) << stored;
        // The stored file must hold the "%%STX/" header with its serial and the text "000010;".
        EXPECT_NE(stored.find("000010;"), std::string::npos) << stored;
    }
    talvix5.signal(SIGTERM);
    EXPECT_EQ(talvix5.wait(30s), 0) << talvix5.err();
}

TEST(SimulatedUsbStations, AChoiceNotUnderstoodIsToldAndLeavesUsbOut)
{
    TempDir root;
    WriteFile(root / "Talvix5.ini", "[MainWnd]\nVersion=500\nLogLevel=0\nUsbEnable=1\nChildNo=0\n");
    ChildProcess talvix5(TALVIX5_BINARY, { "--headless", root / "Talvix5.ini" },
        { "HOME=" + root.path(), "XDG_DATA_HOME=" + (root / "xdg"), "TALVIX5_USB=sim:x" });
    ASSERT_TRUE(talvix5.waitForLine("talvix5 headless: running", 20s)) << talvix5.err();
    talvix5.signal(SIGTERM);
    EXPECT_EQ(talvix5.wait(20s), 0);
    EXPECT_NE(talvix5.err().find("USB stations are not available: TALVIX5_USB=sim:x"), std::string::npos)
        << talvix5.err();
}

} // namespace
