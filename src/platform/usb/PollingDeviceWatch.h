#pragma once
// Device notifications where the system gives none: the CP210x bridges are listed every
// interval, and each identification that appeared since the last listing is one arrival, each
// that went one removal. The first listing is taken at subscribe() and reports nothing.

#include <memory>
#include <set>
#include <string>

#include "platform/Cp210xMfgApi.h"
#include "platform/DeviceWatch.h"
#include "platform/EventLoop.h"

namespace talvix {

class PollingDeviceWatch final : public DeviceWatch {
public:
    static constexpr Millis Interval { 1000 };

    PollingDeviceWatch(EventLoop& loop, Cp210xMfgApi& devices);
    std::unique_ptr<DeviceSubscription> subscribe(std::function<void(DeviceChange)> onChange) override;

private:
    EventLoop& loop_;
    Cp210xMfgApi& devices_;
};

// The identifications of the bridges listed now; empty when they cannot be listed.
std::set<std::string> listedDevicePaths(Cp210xMfgApi& devices);

} // namespace talvix
