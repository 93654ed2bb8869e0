#pragma once
// Work a USB port's threads hand to the loop thread: each piece runs there, in the order handed,
// while the thread that handed it waits. Called on the loop thread itself (the threads of a port
// under virtual time), a piece runs at once.
//
// Closing cancels what is still waiting and everything handed afterwards: the waiting threads
// return at once, without their piece having run. So a port's threads can be stopped without
// serving the loop inside a close, which may happen while the station that owns the port is
// being destroyed and must hear nothing more. A port must not be closed from inside a piece.

#include <functional>
#include <memory>

#include "platform/EventLoop.h"

namespace talvix {

class PortHandOff {
public:
    // On the loop thread.
    explicit PortHandOff(EventLoop& loop);
    ~PortHandOff();
    PortHandOff(const PortHandOff&) = delete;
    PortHandOff& operator=(const PortHandOff&) = delete;

    // Runs piece on the loop thread and returns when it has run: true; false when the hand-off
    // was closed before it could run.
    bool run(const std::function<void()>& piece);
    // Any thread: runs piece on the loop thread soon, after what the loop is doing now, unless
    // the hand-off is closed by then.
    void later(std::function<void()> piece);
    // Loop thread.
    void close();

private:
    struct State;
    EventLoop& loop_;
    std::shared_ptr<State> state_;
};

} // namespace talvix
