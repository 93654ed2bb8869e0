// Device notifications by periodic listing, where the system gives none.

#include <gtest/gtest.h>

#include <vector>

#include "platform/VirtualLoop.h"
#include "platform/usb/PollingDeviceWatch.h"
#include "platform/usb/SimCp210xMfg.h"
#include "platform/usb/SimUsbBus.h"

namespace talvix::test {
namespace {

// The device present before subscribing is not reported. Changes are reported only when a listing
// runs at the end of each Interval, so nothing shows 1 ms before it. A single listing reports
// removals before arrivals.
TEST(PollingDeviceWatch, ReportsOneChangePerDeviceAtTheNextListing)
{
    VirtualLoop loop;
    SimUsbBus bus(loop);
    SimCp210xMfg mfg(bus);
    SimUsbIdentity identity;
    identity.serialNumber = "0001";
    // plugIn returns the port number, counted from 1 in plug order, so the later devices are on
    // ports 2 and 3.
    const int present = bus.plugIn(identity, nullptr);
    PollingDeviceWatch watch(loop, mfg);
    std::vector<DeviceChange> changes;
    auto subscription = watch.subscribe([&](DeviceChange change) { changes.push_back(change); });

    identity.serialNumber = "0002";
    bus.plugIn(identity, nullptr);
    identity.serialNumber = "0003";
    bus.plugIn(identity, nullptr);
    loop.advance(PollingDeviceWatch::Interval - Millis { 1 });
    EXPECT_TRUE(changes.empty());
    loop.advance(Millis { 1 });
    EXPECT_EQ(changes, (std::vector { DeviceChange::Arrival, DeviceChange::Arrival }));

    changes.clear();
    bus.unplug(present);
    bus.unplug(2);
    // A device with pid 0xEA60 is reported too.
    identity.pid = 0xEA60;
    bus.plugIn(identity, nullptr);
    loop.advance(PollingDeviceWatch::Interval);
    EXPECT_EQ(
        changes, (std::vector { DeviceChange::RemoveComplete, DeviceChange::RemoveComplete, DeviceChange::Arrival }));

    changes.clear();
    subscription.reset();
    bus.unplug(3);
    // Two whole intervals pass after the subscription is dropped, and nothing is recorded.
    loop.advance(PollingDeviceWatch::Interval * 2);
    EXPECT_TRUE(changes.empty());
}

} // namespace
} // namespace talvix::test
