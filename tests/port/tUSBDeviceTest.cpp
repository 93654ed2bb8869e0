// The USB device watcher on the simulated bus, under virtual time.

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/VirtualLoop.h"
#include "platform/usb/SimCp210xMfg.h"
#include "platform/usb/SimUsbBus.h"
#include "port/tUSBDevice.h"

namespace talvix::test {
namespace {

// Product string the watcher must match exactly, letter case included.
const std::string Supported = "MDE Terminal";

class UsbWatcherTest : public ::testing::Test {
protected:
    // The announced id joins the bus position, the vendor and product ids and the serial number,
    // as the expected strings such as "sim:1:10c4:ea61:0001" show.
    static SimUsbIdentity identity(
        const std::string& serialNumber, const std::string& product = Supported, std::uint16_t pid = 0xEA61)
    {
        SimUsbIdentity id;
        id.pid = pid;
        id.product = product;
        id.serialNumber = serialNumber;
        return id;
    }
    // The watcher sits in an optional so that tests can destroy it and then check that later bus
    // events report nothing. Notices split into log lines and error lines.
    void createWatcher(TSupportedDeviceList supported = { "Other Device", Supported })
    {
        watcher.emplace(
            loop, mfg, bus, [this](const std::string& id) { onArrival(id); },
            [this](const std::string& id) { removed.push_back(id); }, supported,
            UsbWatcherNotices { [this](const std::string& line) { log.push_back(line); },
                [this](const std::string& error) { errors.push_back(error); } });
    }
    void onArrival(const std::string& id)
    {
        // The arrival is recorded before the throw, so a failing station still counts as
        // announced.
        arrived.push_back(id);
        if (throwOnArrival)
            throw std::runtime_error("station cannot be created");
    }

    VirtualLoop loop;
    SimUsbBus bus { loop };
    SimCp210xMfg mfg { bus };
    std::optional<tUSBDevice> watcher;
    std::vector<std::string> arrived;
    std::vector<std::string> removed;
    std::vector<std::string> log;
    std::vector<std::string> errors;
    bool throwOnArrival = false;
};

TEST_F(UsbWatcherTest, ATerminalPresentAtTheStartIsAnnouncedOnceAfterTheConstructor)
{
    bus.plugIn(identity("0001"), nullptr);
    createWatcher();
    // No announcement comes from within the constructor; the first one needs the loop to run.
    EXPECT_TRUE(arrived.empty());
    loop.runPending();
    loop.advance(Millis { 0 });
    EXPECT_EQ(arrived, (std::vector<std::string> { "sim:1:10c4:ea61:0001" }));
    // A minute more must not announce the same terminal twice.
    loop.advance(Millis { 60000 });
    EXPECT_EQ(arrived.size(), 1u);
    EXPECT_EQ(watcher->DeviceList(), arrived);
}

TEST_F(UsbWatcherTest, OnlyUsbXpressBridgesWithASupportedProductStringAreAnnounced)
{
    struct Row {
        const char* what;
        SimUsbIdentity device;
        TSupportedDeviceList supported;
        bool announced;
    };
    const std::string longest(58, 'P');
    const Row rows[] = {
        { "supported terminal", identity("1"), { Supported }, true },
        { "virtual COM port", identity("2", Supported, 0xEA60), { Supported }, false },
        { "other letter case", identity("3", "MDE terminal"), { Supported }, false },
        { "longer than supported", identity("4", Supported + " "), { Supported }, false },
        { "empty supported list", identity("5"), {}, false },
        { "58 characters", identity("6", longest), { longest }, true },
        { "59 characters", identity("7", longest + "P"), { longest + "P" }, false },
    };
    for (const Row& row : rows) {
        arrived.clear();
        const int port = bus.plugIn(row.device, nullptr);
        createWatcher(row.supported);
        // Each row builds a fresh watcher over one plugged device. The watcher is dropped before
        // the unplug so that no removal leaks into the next row.
        loop.advance(Millis { 0 });
        EXPECT_EQ(arrived.size(), row.announced ? 1u : 0u) << row.what;
        watcher.reset();
        bus.unplug(port);
        loop.runPending();
    }
    // Only the 59-character row writes a log line. A product name of 58 characters is still
    // accepted.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("longer than 58 characters"), std::string::npos) << log[0];
}

TEST_F(UsbWatcherTest, ArrivalsAndRemovalsAreReportedOneByOne)
{
    createWatcher();
    loop.advance(Millis { 0 });
    const int first = bus.plugIn(identity("0001"), nullptr);
    const int second = bus.plugIn(identity("0002"), nullptr);
    // An unknown product gets no announcement; only the two terminals arrive, in plug order.
    bus.plugIn(identity("0003", "Unknown"), nullptr);
    loop.runPending();
    EXPECT_EQ(arrived, (std::vector<std::string> { "sim:1:10c4:ea61:0001", "sim:2:10c4:ea61:0002" }));

    bus.unplug(second);
    bus.unplug(first);
    loop.runPending();
    // Removals come out as sim:1 then sim:2, though the second device was unplugged first.
    EXPECT_EQ(removed, (std::vector<std::string> { "sim:1:10c4:ea61:0001", "sim:2:10c4:ea61:0002" }));
    EXPECT_TRUE(watcher->DeviceList().empty());

    // The replugged terminal gets bus position 1 again and its old id, counted as a third arrival.
    bus.plugIn(identity("0001"), nullptr);
    loop.runPending();
    EXPECT_EQ(arrived.size(), 3u);
    EXPECT_EQ(arrived.back(), "sim:1:10c4:ea61:0001");
}

TEST_F(UsbWatcherTest, ADeviceThatCouldNotBeExaminedIsTriedAgainAtTheNextArrival)
{
    const int busy = bus.plugIn(identity("0001"), nullptr);
    bus.setOpenRefused(busy, usbstatus::Busy);
    createWatcher();
    loop.advance(Millis { 0 });
    // A busy device is neither announced nor logged. The next arrival retries it, and it is
    // announced ahead of the newcomer.
    EXPECT_TRUE(arrived.empty());
    bus.setOpenRefused(busy, usbstatus::Success);
    bus.plugIn(identity("0002"), nullptr);
    loop.runPending();
    EXPECT_EQ(arrived, (std::vector<std::string> { "sim:1:10c4:ea61:0001", "sim:2:10c4:ea61:0002" }));
    EXPECT_TRUE(log.empty());
}

TEST_F(UsbWatcherTest, APermissionProblemIsLoggedOnceWithTheRuleThatSolvesIt)
{
    const int denied = bus.plugIn(identity("0001"), nullptr);
    bus.setOpenRefused(denied, usbstatus::AccessDenied);
    createWatcher();
    loop.advance(Millis { 0 });
    bus.plugIn(identity("0002"), nullptr);
    bus.plugIn(identity("0003"), nullptr);
    loop.runPending();
    // The two later arrivals do not log the denied device again, and both are announced.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("sim:1:10c4:ea61:0001"), std::string::npos);
    EXPECT_NE(log[0].find("permission denied"), std::string::npos);
    EXPECT_NE(log[0].find("60-talvix5-cp210x.rules"), std::string::npos);
    EXPECT_NE(log[0].find("plugdev"), std::string::npos);
    EXPECT_EQ(arrived.size(), 2u);

    bus.unplug(denied);
    loop.runPending();
    bus.setOpenRefused(bus.plugIn(identity("0001"), nullptr), usbstatus::AccessDenied);
    loop.runPending();
    // Unplugging and replugging a denied device logs the problem anew.
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(UsbWatcherTest, AnIdentificationLongerThanItsBufferIsSkippedNotCut)
{
    // "sim:1:10c4:ea61:" and 84 characters make 100; one more does not fit.
    bus.plugIn(identity(std::string(84, '1')), nullptr);
    bus.plugIn(identity(std::string(85, '2')), nullptr);
    createWatcher();
    loop.advance(Millis { 0 });
    ASSERT_EQ(arrived.size(), 1u);
    EXPECT_EQ(arrived[0].size(), 100u);
    ASSERT_EQ(log.size(), 1u);
    // Only the 85-character serial is skipped, and the log line carries it whole.
    EXPECT_NE(log[0].find(std::string(85, '2')), std::string::npos);
}

TEST_F(UsbWatcherTest, AFailingStationDoesNotStopTheOthers)
{
    bus.plugIn(identity("0001"), nullptr);
    bus.plugIn(identity("0002"), nullptr);
    throwOnArrival = true;
    createWatcher();
    loop.advance(Millis { 0 });
    // Both arrivals are still handled after the first one throws, each throw adding one log line.
    EXPECT_EQ(arrived.size(), 2u);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(UsbWatcherTest, NothingIsReportedOnceTheWatcherIsGone)
{
    createWatcher();
    loop.advance(Millis { 0 });
    const int port = bus.plugIn(identity("0001"), nullptr);
    watcher.reset();
    // With the watcher gone, neither the unplug nor the new device may reach the callbacks.
    bus.unplug(port);
    bus.plugIn(identity("0002"), nullptr);
    loop.runPending();
    EXPECT_TRUE(arrived.empty());
    EXPECT_TRUE(removed.empty());
}

} // namespace
} // namespace talvix::test
