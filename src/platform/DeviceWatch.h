#pragma once
// Notifications of CP210x bridges arriving and leaving, the stand-in for the system's
// device-change messages. A notification says only what happened: the receiver enumerates the
// devices again to learn which one. One notification per device that arrived or left, always
// delivered on the loop thread, never from inside subscribe().

#include <functional>
#include <memory>

namespace talvix {

enum class DeviceChange { Arrival, RemoveComplete };

// Ends the notifications when destroyed.
class DeviceSubscription {
public:
    virtual ~DeviceSubscription() = default;
};

class DeviceWatch {
public:
    virtual ~DeviceWatch() = default;
    // Null when notifications cannot be had; nothing is reported then.
    virtual std::unique_ptr<DeviceSubscription> subscribe(std::function<void(DeviceChange)> onChange) = 0;
};

} // namespace talvix
