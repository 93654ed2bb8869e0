// Device notifications from libusb's hotplug events, for bridges emulated under umockdev.

#include <gtest/gtest.h>

#include <vector>

#include "platform/usb/LibusbCp210xMfg.h"
#include "platform/usb/LibusbDeviceWatch.h"
#include "usb-emulator/UsbEmulationFixture.h"

namespace talvix::test {
namespace {

// Fixture whose TearDown destroys the subscription, then the watch, then the manufacturing object,
// the reverse of how a test builds them, since the watch is built on the manufacturing object and
// the subscription on the watch.
class LibusbDeviceWatchTest : public UsbEmulationFixture {
protected:
    void TearDown() override
    {
        subscription.reset();
        watch.reset();
        mfg.reset();
        UsbEmulationFixture::TearDown();
    }
    std::optional<LibusbCp210xMfg> mfg;
    std::optional<LibusbDeviceWatch> watch;
    std::unique_ptr<DeviceSubscription> subscription;
    std::vector<DeviceChange> changes;
};

// A bridge present before subscribing and a device with another vendor id give no notification, so
// two arrivals and two removals are expected; the extra 100 ms of serving would catch any surplus.
TEST_F(LibusbDeviceWatchTest, ReportsEachBridgeArrivingAndLeavingOnTheLoopThread)
{
    emulator->plugIn(terminalIdentity("0001")); // present before: not reported
    startLibusb();
    mfg.emplace(session);
    watch.emplace(loop, session, *mfg);
    // Taken on the test thread, which is the one serving the loop.
    const auto loopThread = std::this_thread::get_id();
    bool onLoopThread = true;
    subscription = watch->subscribe([&](DeviceChange change) {
        // Once any callback runs on another thread the flag stays false.
        onLoopThread = onLoopThread && std::this_thread::get_id() == loopThread;
        changes.push_back(change);
    });
    ASSERT_NE(subscription, nullptr);

    EmulatedCp210x& vcom = emulator->plugIn(terminalIdentity("0002", 0xEA60));
    Cp210xIdentity other = terminalIdentity("0003");
    other.vid = 0x0403; // not a Silicon Labs device: no notification
    emulator->plugIn(other);
    EmulatedCp210x& xpress = emulator->plugIn(terminalIdentity("0004"));
    ASSERT_TRUE(serveUntil([&] { return changes.size() == 2; }));
    emulator->unplug(vcom);
    emulator->unplug(xpress);
    ASSERT_TRUE(serveUntil([&] { return changes.size() == 4; }));
    serveFor(Millis { 100 });
    EXPECT_EQ(changes,
        (std::vector { DeviceChange::Arrival, DeviceChange::Arrival, DeviceChange::RemoveComplete,
            DeviceChange::RemoveComplete }));
    EXPECT_TRUE(onLoopThread);

    // After the subscription is dropped, a replug must add nothing to the four changes.
    subscription.reset();
    emulator->replug(xpress);
    serveFor(Millis { 200 });
    EXPECT_EQ(changes.size(), 4u);
}

} // namespace
} // namespace talvix::test
