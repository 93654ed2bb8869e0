/*
 * Runs closures from other threads on the loop thread and blocks each caller until its closure has
 * run or the hand-off is closed. A caller queues a stack-held Piece under the mutex and posts a
 * serve call; serve drains the queue in order. State is shared with every posted call, so a serve
 * still pending after destruction finds it closed.
 */
#include "port/PortHandOff.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace talvix {

namespace {

// A waiting caller's request: done ends the caller's wait, and ran says whether work was actually
// called.
struct Piece {
    const std::function<void()>* work;
    bool done = false;
    bool ran = false;
};

} // namespace

struct PortHandOff::State {
    std::mutex mutex;
    std::condition_variable finished;
    std::deque<Piece*> waiting;
    bool closed = false;
    // Taken at construction, so the hand-off must be made on the loop thread.
    const std::thread::id loopThread = std::this_thread::get_id();

    // On the loop thread: runs what waits, in order.
    void serve()
    {
        // One post may find the queue already drained by an earlier serve, and then returns at
        // once.
        for (;;) {
            Piece* piece = nullptr;
            {
                std::lock_guard lock(mutex);
                if (closed || waiting.empty())
                    return;
                piece = waiting.front();
                waiting.pop_front();
            }
            (*piece->work)();
            {
                std::lock_guard lock(mutex);
                piece->ran = piece->done = true;
            }
            finished.notify_all();
        }
    }
};

PortHandOff::PortHandOff(EventLoop& loop)
    : loop_(loop)
    , state_(std::make_shared<State>())
{ }

PortHandOff::~PortHandOff()
{
    close();
}

bool PortHandOff::run(const std::function<void()>& work)
{
    if (std::this_thread::get_id() == state_->loopThread) {
        {
            std::lock_guard lock(state_->mutex);
            if (state_->closed)
                return false;
        }
        work();
        return true;
    }
    Piece piece { &work };
    {
        std::lock_guard lock(state_->mutex);
        if (state_->closed)
            return false;
        state_->waiting.push_back(&piece);
    }
    loop_.post([state = state_] { state->serve(); });
    std::unique_lock lock(state_->mutex);
    // done is set by serve after the work or by close without it, so the wait ends either way.
    state_->finished.wait(lock, [&piece] { return piece.done; });
    return piece.ran;
}

void PortHandOff::later(std::function<void()> work)
{
    loop_.post([state = state_, work = std::move(work)] {
        {
            std::lock_guard lock(state->mutex);
            if (state->closed)
                return;
        }
        work();
    });
}

void PortHandOff::close()
{
    {
        std::lock_guard lock(state_->mutex);
        state_->closed = true;
        for (Piece* piece : state_->waiting)
            piece->done = true;
        state_->waiting.clear();
    }
    state_->finished.notify_all();
}

} // namespace talvix
