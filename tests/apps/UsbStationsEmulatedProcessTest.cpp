// talvix5 --headless with terminals on emulated CP210x bridges (umockdev), through the real
// libusb code: a terminal plugged in at run time becomes USB station -1, comes online, its
// records are received into the data file and the lock reaches it; a second terminal becomes
// station -2; unplugging the first closes its station only.
//
// This process holds the test bed and plays the terminals on its own loop; talvix5 runs as a
// child under umockdev's preload library (this test's own LD_PRELOAD, as CTest's launcher set it),
// so it sees the emulated bridges only. Every wait is a limit against a hang.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "port/QtLoopFixture.h"
#include "sim/SimTerminal.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "usb-emulator/UsbEmulator.h"

namespace talvix::test {
namespace {

using namespace std::chrono_literals;

const std::string Product = "KV Terminal USB";

class UsbStationsProcess : public QtLoopFixture {
protected:
    void SetUp() override
    {
        if (!UsbEmulator::preloadActive())
            GTEST_SKIP() << "needs umockdev's preload library: run through umockdev-wrapper, as CTest does";
        emulator.emplace(loop);
        std::filesystem::create_directories(root / "data");
        WriteFile(root / "Talvix5.ini",
            "[MainWnd]\nVersion=500\nLogLevel=0\nUsbEnable=1\nChildNo=0\n[SUPPORTED]\nDevice1=" + Product
                + "\n[USB]\nAutoRec=1\nAutoSetTime=0\nNachReceive=0\nDataPath=" + (root / "data/")
                + "\nDataFileName=usb-%S.txt\n");
    }
    void TearDown() override
    {
        if (talvix5) {
            talvix5->signal(SIGTERM);
            talvix5->wait(Millis { 30000 });
        }
        emulator.reset();
    }

    void startTalvix5()
    {
        const char* preload = std::getenv("LD_PRELOAD");
        talvix5.emplace(TALVIX5_BINARY, std::vector<std::string> { "--headless", root / "Talvix5.ini" },
            std::vector<std::string> { "HOME=" + root.path(), "XDG_DATA_HOME=" + (root / "xdg"),
                "UMOCKDEV_DIR=" + emulator->rootDir(), std::string("LD_PRELOAD=") + (preload ? preload : ""),
                "TALVIX5_USB=libusb" });
        ASSERT_TRUE(waitForLine("talvix5 headless: running")) << diagnostics();
    }
    // Serves this process's loop (the terminals) while watching talvix5's output for a line
    // containing text, from offset from on.
    std::optional<std::string> waitForLine(const std::string& text, std::size_t from = 0, Millis limit = 30s)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (auto line = talvix5->lineWith(text, from))
                return line;
            serveFor(Millis { 5 });
            talvix5->readFor(Millis { 5 });
        }
        return talvix5->lineWith(text, from);
    }
    std::unique_ptr<sim::SimTerminal> terminal(const std::string& serial, int records)
    {
        sim::SimTerminalConfig config;
        config.serialNumber = serial;
        auto made = std::make_unique<sim::SimTerminal>(loop, config);
        made->addRecords(records);
        return made;
    }
    static Cp210xIdentity bridge(const std::string& serial)
    {
        Cp210xIdentity identity;
        identity.product = Product;
        identity.serialNumber = serial;
        return identity;
    }
    std::string diagnostics() const
    {
        return talvix5 ? "\n--- talvix5:\n" + talvix5->out() + talvix5->err() : std::string();
    }

    TempDir root;
    std::optional<UsbEmulator> emulator;
    std::optional<ChildProcess> talvix5;
};

TEST_F(UsbStationsProcess, TerminalsPluggedInAreReceivedAndLockedAndAnUnpluggedOnesStationCloses)
{
    startTalvix5();
    auto first = terminal("300001", 12);
    EmulatedCp210x& firstBridge = emulator->plugIn(bridge("300001"), first.get());
    ASSERT_TRUE(waitForLine("station -1 mode online snr 300001 rec 00012")) << diagnostics();

    const std::string path = root / "data/usb-300001.txt";
    const auto stored = waitForLine("file " + path);
    ASSERT_TRUE(stored) << diagnostics();
    EXPECT_EQ(stored->rfind("station -1 mode data[20]receiving snr 300001 rec 00012", 0), 0u) << *stored;
    const std::string data = ReadFile(path);
    EXPECT_NE(data.find("%%STX/300001/"), std::string::npos) << data;
    EXPECT_NE(data.find("000012;4000000000129;1\r\n"), std::string::npos) << data;
    ASSERT_TRUE(serveUntil([&] { return first->config().lock == sim::LockFlag::T1; }, 20s))
        << "the lock never reached the terminal" << diagnostics();

    // A second terminal while the first is in: the number below every one in use.
    auto second = terminal("300002", 3);
    emulator->plugIn(bridge("300002"), second.get());
    EXPECT_TRUE(waitForLine("station -2 mode online snr 300002")) << diagnostics();
    EXPECT_TRUE(waitForLine("file " + (root / "data/usb-300002.txt"))) << diagnostics();

    const std::size_t mark = talvix5->out().size();
    emulator->unplug(firstBridge);
    EXPECT_TRUE(waitForLine("station -1 mode offline", mark)) << diagnostics();
    serveFor(Millis { 500 });
    talvix5->readFor(Millis { 0 });
    EXPECT_FALSE(talvix5->lineWith("station -2 mode offline", mark)) << "only the unplugged terminal's station closes";

    talvix5->signal(SIGTERM);
    EXPECT_EQ(talvix5->wait(30s), 0) << diagnostics();
    talvix5.reset();
}

} // namespace
} // namespace talvix::test
