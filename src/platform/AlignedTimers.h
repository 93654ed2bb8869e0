#pragma once
// Timers for periodic work whose expiries lie on a common grid, all served by one timer of the
// loop: a station's 600 ms tick need not be exact to the millisecond, and when hundreds of
// stations tick at their own moments the loop wakes up hundreds of times per tick; on the grid
// it wakes up at most once per grid step, for every timer due then.
//
// start() puts the first expiry at the first grid point at or after now + interval, so a
// countdown is never shorter than its interval and at most one grid step longer. A repeating
// timer then keeps its pace: the next expiry is the last one plus the interval (an interval that
// is a multiple of the grid stays on it), or, after the loop fell behind by more than one
// interval, the first grid point a whole interval from now, so a late loop gets no burst of
// expiries; an interval below the grid step repeats once per grid step. Timers due at the same
// grid point fire in the order they were started. A timer started, stopped or destroyed by a
// callback is taken as it is then; one started again inside the round that fires it waits for
// the next round.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "platform/EventLoop.h"

namespace talvix {

class AlignedTimers {
public:
    AlignedTimers(EventLoop& loop, Millis grid);
    ~AlignedTimers();
    AlignedTimers(const AlignedTimers&) = delete;
    AlignedTimers& operator=(const AlignedTimers&) = delete;

    // The timers may outlive this object; they then never fire again.
    std::unique_ptr<Timer> createTimer(std::function<void()> onTimeout);

private:
    class Core;
    class AlignedTimer;
    std::shared_ptr<Core> core_; // shared with the timers
};

} // namespace talvix
