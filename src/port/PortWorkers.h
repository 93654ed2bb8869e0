#pragma once
// The workers of a USB port (its send and its receive thread): each runs one pass after
// another until it is stopped. A pass says how long to pause before the next one, or that the
// worker may wait until something wakes it; wake() ends a pause at once (or skips the next one,
// when called during a pass).
//
// ThreadPortWorkers gives each worker a thread of its own; a worker hands work to the loop thread
// through its port's PortHandOff, which the port closes before it stops its workers, so that
// stopping only waits for the thread to end. LoopPortWorkers runs the passes as timer
// continuations on the loop thread itself, for engine tests under virtual time, where a hand-off
// then runs at once; everything about such a worker, wake() too, happens on that thread.
//
// A worker must not be stopped from inside one of its own passes.

#include <functional>
#include <memory>

#include "platform/EventLoop.h"

namespace talvix {

// A pass's answer: wait until woken.
inline constexpr Millis UntilWoken = Millis::max();

class PortWorker {
public:
    virtual ~PortWorker() = default;
    // Returns when the worker has ended; idempotent. The destructor stops it too.
    virtual void stop() = 0;
    // Thread-safe.
    virtual void wake() = 0;
};

class PortWorkers {
public:
    virtual ~PortWorkers() = default;
    // Starts running pass at once.
    virtual std::unique_ptr<PortWorker> start(std::function<Millis()> pass) = 0;
};

class ThreadPortWorkers final : public PortWorkers {
public:
    std::unique_ptr<PortWorker> start(std::function<Millis()> pass) override;
};

class LoopPortWorkers final : public PortWorkers {
public:
    explicit LoopPortWorkers(EventLoop& loop)
        : loop_(loop)
    { }
    std::unique_ptr<PortWorker> start(std::function<Millis()> pass) override;

private:
    EventLoop& loop_;
};

} // namespace talvix
