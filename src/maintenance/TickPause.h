#pragma once
// A station's Timer1 held while a dialog of configuration or table transfer is open. A modal
// dialog serves the event loop, so without the pause a tick could start a reception under the
// open dialog, which the operation's own mode change would then overrun. The timer runs again
// afterwards only when it ran before.

#include "platform/EventLoop.h"

namespace talvix {

class TickPause {
public:
    explicit TickPause(Timer& timer)
        : timer_(timer)
        , wasActive_(timer.isActive())
    {
        timer_.setEnabled(false);
    }
    ~TickPause()
    {
        if (wasActive_)
            timer_.setEnabled(true);
    }
    TickPause(const TickPause&) = delete;
    TickPause& operator=(const TickPause&) = delete;

private:
    Timer& timer_;
    bool wasActive_;
};

} // namespace talvix
