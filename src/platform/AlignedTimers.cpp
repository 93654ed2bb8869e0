#include "platform/AlignedTimers.h"

#include <algorithm>
#include <vector>

namespace talvix {

class AlignedTimers::Core : public std::enable_shared_from_this<Core> {
public:
    // When a timer is due, and which start of it that is.
    using Key = std::pair<Millis, std::uint64_t>;

    Core(EventLoop& loop, Millis grid)
        : loop_(loop)
        , grid_(std::max(grid, Millis { 1 }))
        , wake_(loop.createTimer([this] { fireDue(); }))
    {
        wake_->setSingleShot(true);
    }

    bool alive() const { return wake_ != nullptr; }
    // The timers stay; the loop they were served by may not.
    void detach()
    {
        wake_.reset();
        due_.clear();
    }

    Millis now() const { return loop_.now(); }
    Millis alignUp(Millis t) const
    {
        return Millis { (t.count() + grid_.count() - 1) / grid_.count() * grid_.count() };
    }
    // A repeating timer moves on by at least one grid step, so an interval of 0 cannot fire
    // again and again at the same moment.
    Millis repeatStep(Millis interval) const { return std::max(interval, grid_); }

    Key schedule(AlignedTimer& timer, Millis due)
    {
        const Key key { due, ++lastStart_ };
        due_.emplace(key, &timer);
        rearm();
        return key;
    }
    void cancel(const Key& key)
    {
        due_.erase(key);
        rearm();
    }

private:
    void fireDue();
    void rearm();

    EventLoop& loop_;
    Millis grid_;
    std::unique_ptr<Timer> wake_;
    std::map<Key, AlignedTimer*> due_;
    std::uint64_t lastStart_ = 0;
    Millis armedFor_ { -1 };
};

class AlignedTimers::AlignedTimer final : public Timer {
public:
    AlignedTimer(std::shared_ptr<Core> core, std::function<void()> onTimeout)
        : core_(std::move(core))
        , onTimeout_(std::move(onTimeout))
    { }
    ~AlignedTimer() override { stop(); }

    void setInterval(Millis interval) override
    {
        interval_ = std::max(interval, Millis { 0 });
        if (active_)
            start();
    }
    Millis interval() const override { return interval_; }
    void setSingleShot(bool singleShot) override { singleShot_ = singleShot; }
    bool isSingleShot() const override { return singleShot_; }
    void start() override
    {
        stop();
        if (!core_->alive())
            return;
        key_ = core_->schedule(*this, core_->alignUp(core_->now() + interval_));
        active_ = true;
    }
    void stop() override
    {
        if (!active_)
            return;
        active_ = false;
        if (core_->alive())
            core_->cancel(key_);
    }
    bool isActive() const override { return active_; }

    bool scheduledAs(const Core::Key& key) const { return active_ && key_ == key; }

    // Takes the expiry of key: the next one of a repeating timer is scheduled before the call.
    void expire(const Core::Key& key, Millis now)
    {
        if (singleShot_) {
            active_ = false;
            core_->cancel(key);
        } else {
            const Millis step = core_->repeatStep(interval_);
            Millis next = core_->alignUp(key.first + step);
            if (next < now)
                next = core_->alignUp(now + step);
            core_->cancel(key);
            key_ = core_->schedule(*this, next);
        }
        // The callback may destroy this timer; keep a copy alive for the call.
        auto callback = onTimeout_;
        callback();
    }

private:
    std::shared_ptr<Core> core_;
    std::function<void()> onTimeout_;
    Millis interval_ { 0 };
    bool singleShot_ = false;
    bool active_ = false;
    Core::Key key_ {};
};

void AlignedTimers::Core::fireDue()
{
    const auto keep = shared_from_this(); // a callback may drop every other owner
    armedFor_ = Millis { -1 };
    const Millis current = now();
    // The round is fixed before the first call: whatever a callback starts waits for the next.
    std::vector<std::pair<Key, AlignedTimer*>> round;
    for (auto it = due_.begin(); it != due_.end() && it->first.first <= current; ++it)
        round.emplace_back(*it);
    for (const auto& [key, timer] : round) {
        // A callback before may have stopped, restarted or destroyed this one.
        const auto still = due_.find(key);
        if (still != due_.end() && still->second == timer && timer->scheduledAs(key))
            timer->expire(key, current);
        if (!alive())
            return;
    }
    rearm();
}

// Kept armed for the earliest expiry at every change, also while a round fires: a callback that
// serves the loop lets the timers due meanwhile fire as the loop's own timers would.
void AlignedTimers::Core::rearm()
{
    if (!wake_)
        return;
    if (due_.empty()) {
        wake_->stop();
        armedFor_ = Millis { -1 };
        return;
    }
    const Millis first = due_.begin()->first.first;
    if (wake_->isActive() && armedFor_ == first)
        return;
    wake_->setInterval(std::max(first - now(), Millis { 0 }));
    wake_->start();
    armedFor_ = first;
}

AlignedTimers::AlignedTimers(EventLoop& loop, Millis grid)
    : core_(std::make_shared<Core>(loop, grid))
{ }

AlignedTimers::~AlignedTimers()
{
    core_->detach();
}

std::unique_ptr<Timer> AlignedTimers::createTimer(std::function<void()> onTimeout)
{
    return std::make_unique<AlignedTimer>(core_, std::move(onTimeout));
}

} // namespace talvix
