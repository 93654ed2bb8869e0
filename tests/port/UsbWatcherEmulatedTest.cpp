// The USB device watcher over libusb's hotplug events and real enumeration, with bridges
// emulated under umockdev.

#include <gtest/gtest.h>

#include <vector>

#include "platform/usb/LibusbCp210xMfg.h"
#include "platform/usb/LibusbDeviceWatch.h"
#include "port/tUSBDevice.h"
#include "usb-emulator/UsbEmulationFixture.h"

namespace talvix::test {
namespace {

// Builds mfg, watch and watcher in that order, because each later one takes the earlier ones, and
// collects the ids that arrive and leave.
class UsbWatcherEmulatedTest : public UsbEmulationFixture {
protected:
    void TearDown() override
    {
        // Destroyed in the reverse order of construction, before the base fixture's teardown.
        watcher.reset();
        watch.reset();
        mfg.reset();
        UsbEmulationFixture::TearDown();
    }
    void createWatcher()
    {
        startLibusb();
        mfg.emplace(session);
        watch.emplace(loop, session, *mfg);
        // Only devices matching the supported list "MDE Terminal" are reported, and each arrival
        // or removal appends its id.
        watcher.emplace(
            loop, *mfg, *watch, [this](const std::string& id) { arrived.push_back(id); },
            [this](const std::string& id) { removed.push_back(id); }, TSupportedDeviceList { "MDE Terminal" });
    }

    std::optional<LibusbCp210xMfg> mfg;
    std::optional<LibusbDeviceWatch> watch;
    std::optional<tUSBDevice> watcher;
    std::vector<std::string> arrived;
    std::vector<std::string> removed;
};

TEST_F(UsbWatcherEmulatedTest, TerminalsArriveAndLeaveAndOneSwitchedToVirtualComLeaves)
{
    emulator->plugIn(terminalIdentity("0001"));
    createWatcher();
    ASSERT_TRUE(serveUntil([&] { return arrived.size() == 1; }));
    EmulatedCp210x& second = emulator->plugIn(terminalIdentity("0002"));
    ASSERT_TRUE(serveUntil([&] { return arrived.size() == 2; }));
    // The ids carry the serial given to terminalIdentity; the second plug-in gets 1-2 where the
    // first has 1-1.
    EXPECT_EQ(arrived, (std::vector<std::string> { "usb:1-1:10c4:ea61:0001", "usb:1-2:10c4:ea61:0002" }));

    // The configurator's switch to a virtual COM port: the terminal leaves and does not come back.
    std::uint32_t count = 0;
    UsbHandle handle = 0;
    mfg->CP210x_GetNumDevices(count);
    // Index 1 opens the second bridge, as the removal of the id ending in 0002 below shows.
    ASSERT_EQ(mfg->CP210x_Open(1, handle), usbstatus::Success);
    // With its product id set to 0xEA60 and the bridge reset, it enumerates again under the other
    // product id.
    mfg->CP210x_SetPid(handle, 0xEA60);
    mfg->CP210x_Reset(handle);
    mfg->CP210x_Close(handle);
    ASSERT_TRUE(serveUntil([&] { return removed.size() == 1; }));
    EXPECT_EQ(removed[0], "usb:1-2:10c4:ea61:0002");
    // Waiting for the second enumeration and a further 200 ms shows that the re-enumerated device
    // is never reported as an arrival.
    ASSERT_TRUE(serveUntil([&] { return second.enumerations() == 2; }));
    serveFor(Millis { 200 });
    EXPECT_EQ(arrived.size(), 2u);
    EXPECT_EQ(watcher->DeviceList(), (std::vector<std::string> { "usb:1-1:10c4:ea61:0001" }));
}

} // namespace
} // namespace talvix::test
