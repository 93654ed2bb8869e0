/*
 * Keeps the station windows as owners in owned_ and as pointers in window order in order_, with
 * each station in both lists or in neither. Closing takes a station out of both and runs its two
 * closing halves around the served event loop. The station is then parked in retired_ until a
 * posted task destroys it.
 */
#include "shell/StationWindows.h"

#include <algorithm>

namespace talvix {

StationWindows::StationWindows(EventLoop& loop)
    : loop_(loop)
{ }

StationWindows::~StationWindows()
{
    // Clearing order_ before owned_ leaves it no dangling pointers; a posted task holds only a
    // weak_ptr to retired_ and does nothing after this object is gone.
    order_.clear();
    owned_.clear();
    retired_->clear();
}

StationHandle& StationWindows::add(std::unique_ptr<StationHandle> station)
{
    StationHandle& added = *station;
    owned_.push_back(std::move(station));
    order_.insert(order_.begin(), &added);
    return added;
}

void StationWindows::activate(const StationHandle& station)
{
    const auto it = std::find(order_.begin(), order_.end(), &station);
    // rotate brings the window to the front and keeps the others in their order: [A, B, C] with C
    // activated gives [C, A, B].
    if (it != order_.end())
        std::rotate(order_.begin(), it, it + 1);
}

void StationWindows::close(const StationHandle& station)
{
    std::unique_ptr<StationHandle> closing = takeOut(station);
    if (!closing)
        return;
    std::vector<std::unique_ptr<StationHandle>> one;
    one.push_back(std::move(closing));
    closeTogether(std::move(one));
}

void StationWindows::closeAll()
{
    // Each round serves the loop, where a USB arrival can add windows, so rounds repeat until none
    // is left; order_ is copied because takeOut edits it.
    while (!order_.empty()) {
        std::vector<std::unique_ptr<StationHandle>> closing;
        for (StationHandle* station : std::vector<StationHandle*>(order_))
            closing.push_back(takeOut(*station));
        closeTogether(std::move(closing));
    }
}

void StationWindows::closeTogether(std::vector<std::unique_ptr<StationHandle>> closing)
{
    // Out of the list before closing, so a close reached again from inside it finds nothing.
    for (const auto& station : closing)
        station->BeginClose();
    loop_.serveUntil(
        [&closing] {
            return std::all_of(
                closing.begin(), closing.end(), [](const auto& station) { return station->ClosingDone(); });
        },
        StationClosingLimit);
    for (auto& station : closing) {
        station->EndClose();
        retired_->push_back(std::move(station));
    }
    loop_.post([retired = std::weak_ptr<Retired>(retired_)] {
        if (const auto waiting = retired.lock()) {
            Retired done;
            done.swap(*waiting); // a destructor that closes another window must not touch the list being cleared
        }
    });
}

StationHandle* StationWindows::active() const
{
    return order_.empty() ? nullptr : order_.front();
}

std::unique_ptr<StationHandle> StationWindows::takeOut(const StationHandle& station)
{
    const auto owner = std::find_if(owned_.begin(), owned_.end(), [&](const auto& s) { return s.get() == &station; });
    if (owner == owned_.end())
        return nullptr;
    std::unique_ptr<StationHandle> taken = std::move(*owner);
    owned_.erase(owner);
    order_.erase(std::find(order_.begin(), order_.end(), &station));
    return taken;
}

} // namespace talvix
