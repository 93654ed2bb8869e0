/*
 * Tests AlignedTimers over a virtual loop with a 50 ms grid. Each expiry falls on the first grid
 * point at or after a full interval from the start or from the previous expiry. Timers due on the
 * same point fire in the order they were started, and an interval shorter than the grid fires once
 * per grid step. Further tests cover callbacks that destroy, restart or serve the loop during a
 * round, and timers that outlive the AlignedTimers that made them. The ticker helper records each
 * expiry as "name@ms" so that whole sequences can be compared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/AlignedTimers.h"
#include "platform/VirtualLoop.h"

using namespace talvix;
using namespace std::chrono_literals;

namespace {

class AlignedTimersTest : public ::testing::Test {
protected:
    // A repeating timer that notes the moment of each expiry under its name.
    std::unique_ptr<Timer> ticker(const std::string& name, Millis interval)
    {
        // The name is captured by value, so each record keeps its own name. The time is the loop's
        // virtual now in milliseconds.
        auto timer
            = timers.createTimer([this, name] { fired.push_back(name + "@" + std::to_string(loop.now().count())); });
        timer->setInterval(interval);
        return timer;
    }

    VirtualLoop loop;
    // Every expiry lands on a multiple of this 50 ms step.
    AlignedTimers timers { loop, 50ms };
    std::vector<std::string> fired;
};

struct FirstExpiryCase {
    Millis startAt;
    Millis interval;
    Millis firstExpiry;
};

class FirstExpiry : public AlignedTimersTest, public ::testing::WithParamInterface<FirstExpiryCase> { };

} // namespace

// Worked cases: a start at 1 ms with 600 ms is earliest at 601, so the timer fires at 650. A start
// at 37 with 55 gives 92, so it fires at 100. A start at 10 with 0 fires at 50. A start at 0 with
// 600 is already on the grid and fires at 600.
TEST_P(FirstExpiry, IsTheFirstGridPointAtOrAfterTheWholeInterval)
{
    const FirstExpiryCase c = GetParam();
    loop.advance(c.startAt);
    auto timer = ticker("t", c.interval);
    timer->start();
    // Stops 1 ms short of the expected point, then steps onto it.
    loop.advance(c.firstExpiry - c.startAt - 1ms);
    EXPECT_TRUE(fired.empty()) << "never before the grid point";
    loop.advance(1ms);
    EXPECT_EQ(fired, std::vector<std::string> { "t@" + std::to_string(c.firstExpiry.count()) });
    // Never earlier than the interval, and less than one grid step late.
    EXPECT_GE(c.firstExpiry - c.startAt, c.interval);
    EXPECT_LT(c.firstExpiry - c.startAt, c.interval + 50ms);
}

INSTANTIATE_TEST_SUITE_P(AlignedTimers, FirstExpiry,
    ::testing::Values(FirstExpiryCase { 0ms, 600ms, 600ms }, FirstExpiryCase { 1ms, 600ms, 650ms },
        FirstExpiryCase { 49ms, 600ms, 650ms }, FirstExpiryCase { 50ms, 600ms, 650ms },
        FirstExpiryCase { 37ms, 55ms, 100ms }, FirstExpiryCase { 10ms, 0ms, 50ms }));

// b starts at 3 ms, so it is due at 603, which is 650 on the grid. a starts at 43, due at 643,
// also 650. Both then repeat every 600 ms. c, due at 10043, fires once at 10050.
TEST_F(AlignedTimersTest, TimersStartedAtDifferentMomentsTickTogetherAndKeepTheirPace)
{
    auto a = ticker("a", 600ms);
    auto b = ticker("b", 600ms);
    auto c = ticker("c", 10'000ms);
    loop.advance(3ms);
    b->start();
    loop.advance(40ms);
    a->start(); // at 43 ms, started after b: fires after it
    c->start();
    loop.advance(1850ms);
    EXPECT_EQ(fired, (std::vector<std::string> { "b@650", "a@650", "b@1250", "a@1250", "b@1850", "a@1850" }));
    fired.clear();
    loop.advance(10'000ms);
    EXPECT_EQ(std::count(fired.begin(), fired.end(), "c@10050"), 1);
}

TEST_F(AlignedTimersTest, AnIntervalOffTheGridStaysOnTheGridAndIsNeverShortened)
{
    // Started at 0: 55 rounds up to 100, then 155 to 200, and so on. The 5 ms excess is never
    // dropped to pull the timer earlier.
    auto t = ticker("t", 55ms);
    t->start();
    loop.advance(400ms);
    EXPECT_EQ(fired, (std::vector<std::string> { "t@100", "t@200", "t@300", "t@400" }));
}

TEST_F(AlignedTimersTest, AnIntervalBelowTheGridRepeatsOncePerGridStep)
{
    auto zero = ticker("zero", 0ms);
    auto short_ = ticker("short", 20ms);
    // Started at 10 ms: both timers fire at 50, then on every grid point after it.
    loop.advance(10ms);
    zero->start();
    short_->start();
    loop.advance(140ms);
    EXPECT_EQ(
        fired, (std::vector<std::string> { "zero@50", "short@50", "zero@100", "short@100", "zero@150", "short@150" }));
}

TEST_F(AlignedTimersTest, SingleShotStopRestartAndNewIntervals)
{
    auto once = ticker("once", 100ms);
    once->setSingleShot(true);
    once->start();
    auto stopped = ticker("stopped", 100ms);
    stopped->start();
    auto restarted = ticker("restarted", 100ms);
    restarted->start();
    loop.advance(60ms);
    stopped->stop();
    EXPECT_FALSE(stopped->isActive());
    // Restarting at 60 ms makes the timer due at 160, which rounds to 200.
    restarted->start(); // the countdown begins again at 60 ms: due at 200, not 100
    loop.advance(140ms);
    // At 200 ms the new 300 ms interval counts from now, giving 500.
    restarted->setInterval(300ms); // an active timer starts over with the new interval
    loop.advance(400ms);
    EXPECT_EQ(fired, (std::vector<std::string> { "once@100", "restarted@200", "restarted@500" }));
    EXPECT_FALSE(once->isActive());
    EXPECT_TRUE(restarted->isActive());
}

// At 100 ms first, second and third are all due. first destroys second, so second never fires.
// first restarts third, which moves third to 200.
TEST_F(AlignedTimersTest, ACallbackTakesEffectOnTheRestOfItsRound)
{
    std::unique_ptr<Timer> second;
    std::unique_ptr<Timer> third;
    auto first = timers.createTimer([&] {
        fired.push_back("first");
        second.reset();
        third->start(); // again, from now: not in this round
    });
    first->setInterval(100ms);
    first->setSingleShot(true);
    second = ticker("second", 100ms);
    third = ticker("third", 100ms);
    first->start();
    second->start();
    third->start();
    loop.advance(100ms);
    EXPECT_EQ(fired, std::vector<std::string> { "first" });
    loop.advance(100ms);
    EXPECT_EQ(fired, (std::vector<std::string> { "first", "third@200" }));
}

TEST_F(AlignedTimersTest, ACallbackThatServesTheLoopLetsTheOthersDueMeanwhileFire)
{
    auto late = ticker("late", 700ms);
    auto waiting = timers.createTimer([&] {
        fired.push_back("waiting from " + std::to_string(loop.now().count()));
        // This nested serve runs until late has fired at 700, which is before its 500 ms limit at
        // 1100.
        loop.serveUntil([&] { return fired.size() > 1; }, 500ms);
        fired.push_back("waited until " + std::to_string(loop.now().count()));
    });
    waiting->setInterval(600ms);
    waiting->setSingleShot(true);
    waiting->start();
    late->start();
    loop.advance(600ms);
    EXPECT_EQ(fired, (std::vector<std::string> { "waiting from 600", "late@700", "waited until 700" }));
}

// Once the source is destroyed, the orphan neither fires nor becomes active again on start().
TEST_F(AlignedTimersTest, TimersThatOutliveTheirSourceNeverFire)
{
    std::unique_ptr<Timer> orphan;
    {
        AlignedTimers source(loop, 50ms);
        orphan = source.createTimer([&] { fired.push_back("orphan"); });
        orphan->setInterval(100ms);
        orphan->start();
    }
    loop.advance(1000ms);
    orphan->start();
    loop.advance(1000ms);
    EXPECT_TRUE(fired.empty());
    EXPECT_FALSE(orphan->isActive());
}
