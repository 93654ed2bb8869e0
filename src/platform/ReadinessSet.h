#pragma once
// File descriptors watched through one epoll instance, so that the event loop waits on a single
// descriptor however many devices are open, and a wake-up costs the ready descriptors only: with
// one poll() entry per device, every wake-up of the loop (each station's tick, each answer) would
// look at every socket, and the work per tick would grow with the square of the stations.
//
// A watch behaves as a level-triggered poll() entry: while its descriptor is ready and the watch
// is enabled, every dispatch() calls it. A watch starts enabled. The read and the write watch of
// one descriptor share its one registration, whose event mask is the union of the enabled ones;
// a descriptor without an enabled watch is not registered at all, so a hang-up nobody listens to
// cannot keep the loop awake. A hang-up or error wakes both watches of a descriptor (the device
// learns what happened from its next read or write). A watch destroyed or disabled by another
// callback of the same dispatch is not called any more. A descriptor must stay open as long as
// a watch of it exists, and it can have one watch per event. Watches may outlive the set; they
// are then never called again.

#include <functional>
#include <memory>

#include "platform/EventLoop.h"

namespace talvix {

class ReadinessSet {
public:
    // Throws std::system_error when the system refuses an epoll instance.
    ReadinessSet();
    ~ReadinessSet();
    ReadinessSet(const ReadinessSet&) = delete;
    ReadinessSet& operator=(const ReadinessSet&) = delete;

    // Readable while an enabled watch has something to report: what the event loop waits on.
    int fd() const;

    // Throws std::system_error when the descriptor cannot be watched (not open, a regular file),
    // std::logic_error when it already has a watch for this event. Enabling a watch again throws
    // std::system_error when the system refuses.
    std::unique_ptr<FdWatch> watch(int fd, FdEvent event, std::function<void()> onReady);

    // Calls the watches whose descriptors are ready now, without waiting. A callback may serve
    // the loop again (and so dispatch again) or create and destroy watches.
    void dispatch();

private:
    class Core;
    class Watch;
    std::shared_ptr<Core> core_; // shared with the watches
};

} // namespace talvix
