// kvusbconfig's command line as a process against bridges emulated under umockdev, through the
// real libusb: --list shows the supported devices, --set writes, restarts the device and exits
// with 0 only once the device read back has what was asked for; talvix5 then takes the terminal
// switched to "Express" as a USB station. Refusals are one line on standard error and a nonzero
// exit, and leave the chip as it was.
//
// This process holds the test bed and plays the terminal; the programs run as children under
// umockdev's preload library (this test's own LD_PRELOAD, as CTest's launcher set it). The
// chips restart on this process's loop, so it is served while a child runs.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <optional>

#include "platform/usb/Cp210xProtocol.h"
#include "port/QtLoopFixture.h"
#include "sim/SimTerminal.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "usb-emulator/UsbEmulator.h"

namespace talvix::test {
namespace {

using namespace std::chrono_literals;

const std::string Product = "KV Terminal USB";

Cp210xIdentity bridge(const std::string& serial, std::uint16_t pid, const std::string& product = Product)
{
    Cp210xIdentity identity;
    identity.pid = pid;
    identity.product = product;
    identity.serialNumber = serial;
    return identity;
}

struct Finished {
    int status = -1;
    std::string out;
    std::string err;
};

class KvUsbConfigProcess : public QtLoopFixture {
protected:
    void SetUp() override
    {
        if (!UsbEmulator::preloadActive())
            GTEST_SKIP() << "needs umockdev's preload library: run through umockdev-wrapper, as CTest does";
        emulator.emplace(loop);
        writeSettings(false);
    }
    void TearDown() override { emulator.reset(); }
    void writeSettings(bool administrator)
    {
        WriteFile(root / "kvusbconfig.ini",
            std::string("[SYSTEM]\n") + (administrator ? "Admin=58230417\n" : "") + "[SUPPORTED]\nDevice1=" + Product
                + "\n");
    }
    std::vector<std::string> environment() const
    {
        const char* preload = std::getenv("LD_PRELOAD");
        return { "HOME=" + root.path(), "XDG_DATA_HOME=" + (root / "xdg"), "UMOCKDEV_DIR=" + emulator->rootDir(),
            std::string("LD_PRELOAD=") + (preload ? preload : "") };
    }
    // Runs kvusbconfig to its end, serving this process's loop meanwhile.
    Finished kvusbconfig(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), { "--settings", root / "kvusbconfig.ini" });
        ChildProcess child(KVUSBCONFIG_BINARY, arguments, environment());
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!child.outputEnded() && std::chrono::steady_clock::now() < deadline) {
            serveFor(Millis { 5 });
            child.readFor(Millis { 5 });
        }
        Finished finished;
        finished.status = child.wait(Millis { 1000 });
        finished.out = child.out();
        finished.err = child.err();
        return finished;
    }

    TempDir root;
    std::optional<UsbEmulator> emulator;
};

TEST_F(KvUsbConfigProcess, ListsTheSupportedDevicesAndSwitchesOneToExpressWhichTalvix5ThenTakes)
{
    sim::SimTerminalConfig config;
    config.serialNumber = "300001";
    sim::SimTerminal terminal(loop, config);
    EmulatedCp210x& chip = emulator->plugIn(bridge("300001", 0xEA60), &terminal);
    emulator->plugIn(bridge("0009", 0xEA60, "CP2102 USB to UART Bridge Controller"));

    const Finished listed = kvusbconfig({ "--list" });
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out,
        "usb:1-1:10c4:ea60:300001\tvid=10C4\tpid=EA60\tserial=300001\tproduct=KV Terminal USB\trelease=0100\t"
        "power=32\tself-powered=0\n");

    const Finished set = kvusbconfig({ "--first", "--set", "pid=EA61" });
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(set.err, "");
    EXPECT_EQ(set.out,
        "usb:1-1:10c4:ea61:300001\tvid=10C4\tpid=EA61\tserial=300001\tproduct=KV Terminal USB\trelease=0100\t"
        "power=32\tself-powered=0\n");
    EXPECT_EQ(chip.identity(), bridge("300001", 0xEA61));
    EXPECT_EQ(chip.identityWrites(), (std::vector<IdentityWrite> { { cp210x::WritePid, 0xEA61, "", false } }));

    // Asked again, the device already is so: nothing is written, nothing restarted.
    const Finished again = kvusbconfig({ "--device", "usb:1-1:10c4:ea61:300001", "--set", "pid=EA61" });
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, set.out);
    EXPECT_EQ(chip.identityWrites().size(), 1u);
    EXPECT_EQ(chip.enumerations(), 2);

    // The communication program now finds an "Express" terminal and opens a USB station for it.
    std::filesystem::create_directories(root / "data");
    WriteFile(root / "Talvix5.ini",
        "[MainWnd]\nVersion=500\nLogLevel=0\nUsbEnable=1\nChildNo=0\n[SUPPORTED]\nDevice1=" + Product
            + "\n[USB]\nAutoRec=0\nAutoSetTime=0\nDataPath=" + (root / "data/") + "\n");
    std::vector<std::string> env = environment();
    env.push_back("TALVIX5_USB=libusb");
    ChildProcess talvix5(TALVIX5_BINARY, { "--headless", root / "Talvix5.ini" }, env);
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!talvix5.lineWith("station -1 mode online snr 300001") && !talvix5.outputEnded()
        && std::chrono::steady_clock::now() < deadline) {
        serveFor(Millis { 5 });
        talvix5.readFor(Millis { 5 });
    }
    EXPECT_TRUE(talvix5.lineWith("station -1 mode online snr 300001")) << talvix5.out() << talvix5.err();
    talvix5.signal(SIGTERM);
    EXPECT_EQ(talvix5.wait(30s), 0) << talvix5.err();
}

struct Refusal {
    const char* name;
    bool administrator;
    std::vector<std::string> arguments;
    int status;
    const char* said; // in the line on standard error
};

void PrintTo(const Refusal& refusal, std::ostream* out)
{
    *out << refusal.name;
}

class KvUsbConfigRefusal : public KvUsbConfigProcess, public ::testing::WithParamInterface<Refusal> { };

TEST_P(KvUsbConfigRefusal, IsOneLineOnStandardErrorWithANonzeroExitAndLeavesTheChipAsItWas)
{
    const Refusal& refusal = GetParam();
    writeSettings(refusal.administrator);
    EmulatedCp210x& chip = emulator->plugIn(bridge("300001", 0xEA60));
    chip.refuseIdentityWrite(cp210x::WriteSerial);

    const Finished run = kvusbconfig(refusal.arguments);
    EXPECT_EQ(run.status, refusal.status) << run.err;
    EXPECT_EQ(run.out, "");
    ASSERT_FALSE(run.err.empty());
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_EQ(run.err.rfind("kvusbconfig: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(refusal.said), std::string::npos) << run.err;
    serveFor(Millis { 200 });
    EXPECT_EQ(chip.writtenIdentity(), chip.identity());
    EXPECT_EQ(chip.enumerations(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, KvUsbConfigRefusal,
    ::testing::Values(Refusal { "UserSetsSerial", false, { "--first", "--set", "serial=1" }, 2, "administrator code" },
        Refusal { "UserSetsAnotherPid", false, { "--first", "--set", "pid=EA62" }, 2, "only the device type" },
        Refusal { "PowerOutOfRange", true, { "--first", "--set", "power=FB" }, 2, "Max Power:" },
        Refusal { "NoHexadecimal", true, { "--first", "--set", "release=1.0" }, 2, "Version:" },
        Refusal { "UnknownField", true, { "--first", "--set", "colour=red" }, 2, "unknown field" },
        Refusal { "WriteRefused", true, { "--first", "--set", "pid=EA61", "--set", "serial=2" }, 1, "Serial-No." },
        Refusal { "NoSuchDevice", false, { "--device", "usb:1-9:10c4:ea60:1", "--set", "pid=EA61" }, 1,
            "no supported device usb:1-9:10c4:ea60:1" }),
    [](const ::testing::TestParamInfo<Refusal>& refusal) { return std::string(refusal.param.name); });

} // namespace
} // namespace talvix::test
