/*
 * Tests ReadinessSet, which collects watches on descriptors behind one descriptor of its own,
 * fd(), that an event loop can poll. dispatch() calls the callback of each watch that is enabled
 * and ready. Readiness is level-triggered. A descriptor can carry one read watch and one write
 * watch, each with its own switch, and disabled watches do not make the set ready. A callback can
 * destroy or disable watches later in the same dispatch, and an event of a descriptor whose number
 * was reused is not given to the new watch. Duplicate watches and descriptors that cannot be
 * watched are refused, and watches may outlive the set. Ends closes pipe and socket-pair ends with
 * their owner.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/ReadinessSet.h"

using namespace talvix;

namespace {

// Both ends of a pipe or a socket pair, each closed with its owner.
struct Ends {
    int a = -1;
    int b = -1;
    Ends() = default;
    Ends(int first, int second)
        : a(first)
        , b(second)
    { }
    // Exchanging -1 into the source leaves exactly one owner to close each end.
    Ends(Ends&& other) noexcept
        : a(std::exchange(other.a, -1))
        , b(std::exchange(other.b, -1))
    { }
    Ends& operator=(Ends&& other) noexcept
    {
        // The ends already held are closed before the new ones are taken over.
        closeA();
        closeB();
        a = std::exchange(other.a, -1);
        b = std::exchange(other.b, -1);
        return *this;
    }
    ~Ends()
    {
        closeA();
        closeB();
    }
    void closeA()
    {
        // The end is set to -1 after closing, so a second close, or the destructor, does nothing.
        if (a >= 0)
            ::close(a);
        a = -1;
    }
    void closeB()
    {
        if (b >= 0)
            ::close(b);
        b = -1;
    }
};

Ends makePipe()
{
    int fds[2];
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions that
    // return void.
    EXPECT_EQ(::pipe(fds), 0);
    return { fds[0], fds[1] };
}

Ends makeSocketPair()
{
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    return { fds[0], fds[1] };
}

void put(int fd)
{
    // A failed ASSERT here only returns from this helper. The calling test still records the
    // failure.
    ASSERT_EQ(::write(fd, "x", 1), 1);
}

void take(int fd)
{
    char c;
    ASSERT_EQ(::read(fd, &c, 1), 1);
}

// What the event loop sees: whether waiting on the set's descriptor would wake up now.
bool setReady(const ReadinessSet& set)
{
    // A zero timeout makes poll() return at once. A result of 1 means the set's descriptor is
    // readable.
    pollfd p { set.fd(), POLLIN, 0 };
    return ::poll(&p, 1, 0) == 1;
}

} // namespace

TEST(ReadinessSet, AWatchIsCalledAgainAndAgainWhileItsDescriptorIsReadyAndEnabled)
{
    ReadinessSet set;
    Ends pipe = makePipe();
    int calls = 0;
    auto watch = set.watch(pipe.a, FdEvent::Read, [&] { ++calls; });
    EXPECT_TRUE(watch->isEnabled());
    EXPECT_FALSE(setReady(set));
    set.dispatch();
    EXPECT_EQ(calls, 0);

    // The byte stays unread, so each later dispatch finds the pipe ready again.
    put(pipe.b);
    EXPECT_TRUE(setReady(set));
    set.dispatch();
    set.dispatch();
    EXPECT_EQ(calls, 2) << "level-triggered, as poll() is";

    watch->setEnabled(false);
    EXPECT_FALSE(setReady(set));
    set.dispatch();
    EXPECT_EQ(calls, 2);
    watch->setEnabled(true);
    set.dispatch();
    EXPECT_EQ(calls, 3);

    take(pipe.a);
    EXPECT_FALSE(setReady(set));
}

TEST(ReadinessSet, TheReadAndTheWriteWatchOfOneDescriptorKeepTheirOwnSwitches)
{
    ReadinessSet set;
    Ends pair = makeSocketPair();
    int reads = 0;
    int writes = 0;
    auto reader = set.watch(pair.a, FdEvent::Read, [&] { ++reads; });
    auto writer = set.watch(pair.a, FdEvent::Write, [&] { ++writes; });
    // Only the write watch fires, because nothing has been sent to pair.a yet.
    set.dispatch();
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(writes, 1) << "an idle socket can be written";

    writer->setEnabled(false);
    put(pair.b);
    set.dispatch();
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(writes, 1);

    writer.reset();
    set.dispatch();
    EXPECT_EQ(reads, 2) << "the read watch stays when the write watch goes";
    reader.reset();
    // Even with a byte still unread, a descriptor with no watches leaves the set idle.
    EXPECT_FALSE(setReady(set));

    writer = set.watch(pair.a, FdEvent::Write, [&] { ++writes; });
    set.dispatch();
    EXPECT_EQ(writes, 2) << "a descriptor can be watched again";
}

TEST(ReadinessSet, AHangUpNobodyListensToDoesNotKeepTheLoopAwakeButWakesAnEnabledWatch)
{
    ReadinessSet set;
    Ends pipe = makePipe();
    int calls = 0;
    auto watch = set.watch(pipe.a, FdEvent::Read, [&] { ++calls; });
    watch->setEnabled(false);
    // Closing the write end puts a hang-up on the read end. While the only watch is disabled, the
    // hang-up must not wake the loop.
    pipe.closeB();
    EXPECT_FALSE(setReady(set));
    watch->setEnabled(true);
    EXPECT_TRUE(setReady(set));
    set.dispatch();
    EXPECT_EQ(calls, 1);
}

TEST(ReadinessSet, AWatchDestroyedOrDisabledByAnEarlierCallbackOfTheSameDispatchIsNotCalled)
{
    // Runs once destroying the other watches and once only disabling them. Either way, exactly one
    // callback runs, whichever comes first.
    for (const bool destroy : { true, false }) {
        SCOPED_TRACE(destroy);
        ReadinessSet set;
        std::vector<Ends> pipes;
        for (int i = 0; i < 3; ++i)
            pipes.push_back(makePipe());
        std::vector<std::unique_ptr<FdWatch>> watches(3);
        std::vector<int> calls(3, 0);
        // Whichever is called first silences the other two.
        for (int i = 0; i < 3; ++i)
            watches[i] = set.watch(pipes[i].a, FdEvent::Read, [&, i] {
                ++calls[i];
                for (int other = 0; other < 3; ++other) {
                    if (other == i || !watches[other])
                        continue;
                    if (destroy)
                        watches[other].reset();
                    else
                        watches[other]->setEnabled(false);
                }
            });
        for (Ends& p : pipes)
            put(p.b);
        set.dispatch();
        EXPECT_EQ(calls[0] + calls[1] + calls[2], 1);
    }
}

TEST(ReadinessSet, AnEventOfADescriptorWhoseNumberWasReusedInTheSameDispatchNamesNobody)
{
    ReadinessSet set;
    Ends first = makePipe();
    Ends reused;
    int oldCalls = 0;
    int newCalls = 0;
    std::unique_ptr<FdWatch> old = set.watch(first.a, FdEvent::Read, [&] { ++oldCalls; });
    std::unique_ptr<FdWatch> replacement;
    Ends trigger = makePipe();
    // The trigger is ready first, so its event comes before the old descriptor's in the batch.
    auto killer = set.watch(trigger.a, FdEvent::Read, [&] {
        take(trigger.a);
        const int number = first.a;
        old.reset();
        first.closeA();
        reused = makePipe();
        // pipe() hands out the lowest free number, so the new read end gets the old number back
        // within the same dispatch.
        ASSERT_EQ(reused.a, number) << "the lowest free number is taken again";
        put(reused.b);
        replacement = set.watch(reused.a, FdEvent::Read, [&] { ++newCalls; });
    });
    put(trigger.b);
    put(first.b);
    set.dispatch();
    EXPECT_EQ(oldCalls, 0);
    EXPECT_EQ(newCalls, 0) << "the old descriptor's event is not the new one's";
    // Only the next dispatch sees the new pipe's own readiness.
    set.dispatch();
    EXPECT_EQ(newCalls, 1);
}

TEST(ReadinessSet, OneWatchPerEventAndOnlyDescriptorsThatCanBeWatched)
{
    ReadinessSet set;
    Ends pipe = makePipe();
    int calls = 0;
    auto watch = set.watch(pipe.a, FdEvent::Read, [&] { ++calls; });
    // A second read watch on the same descriptor throws std::logic_error, and the first watch
    // keeps working.
    EXPECT_THROW(set.watch(pipe.a, FdEvent::Read, [] {}), std::logic_error);
    put(pipe.b);
    set.dispatch();
    EXPECT_EQ(calls, 1) << "the first watch is untouched by the refused second";

    // -1, and a number that has just been closed, both throw std::system_error.
    EXPECT_THROW(set.watch(-1, FdEvent::Read, [] {}), std::system_error);
    Ends closed = makePipe();
    const int number = closed.b;
    closed.closeB();
    EXPECT_THROW(set.watch(number, FdEvent::Write, [] {}), std::system_error);
}

TEST(ReadinessSet, WatchesMayOutliveTheSet)
{
    Ends pipe = makePipe();
    std::unique_ptr<FdWatch> watch;
    {
        ReadinessSet set;
        watch = set.watch(pipe.a, FdEvent::Read, [] {});
    }
    // Disabling and destroying a watch after its set is gone must both go through without error.
    watch->setEnabled(false);
    watch.reset();
}
