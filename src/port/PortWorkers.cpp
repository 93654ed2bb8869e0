/*
 * Runs a pass function again and again, either on a thread of its own or as single-shot timer
 * callbacks on the loop thread, pausing after each pass for as long as the pass returns. Zero
 * means the next pass follows at once. UntilWoken means only wake() or stop() lets the worker go
 * on. A wake() during a pass is remembered, so the pause after that pass is skipped.
 */
#include "port/PortWorkers.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace talvix {

namespace {

class ThreadPortWorker final : public PortWorker {
public:
    explicit ThreadPortWorker(std::function<Millis()> pass)
        : pass_(std::move(pass))
        , thread_([this] { run(); })
    { }
    ~ThreadPortWorker() override { stop(); }

    void stop() override
    {
        if (!thread_.joinable())
            return;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    void wake() override
    {
        {
            std::lock_guard lock(mutex_);
            woken_ = true;
        }
        changed_.notify_all();
    }

private:
    void run()
    {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            lock.unlock();
            const Millis pause = pass_();
            lock.lock();
            // A woken_ set during the pass makes this true at once, which is how that pause gets
            // skipped.
            const auto over = [this] { return stopping_ || woken_; };
            if (pause == UntilWoken)
                changed_.wait(lock, over);
            else if (pause > Millis { 0 })
                changed_.wait_for(lock, pause, over);
            // Cleared after every pause, zero included, so one wake skips at most one pause.
            woken_ = false;
        }
    }

    std::function<Millis()> pass_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    bool woken_ = false;
    // Declared last, so the thread starts only after the members it uses exist.
    std::thread thread_;
};

class LoopPortWorker final : public PortWorker {
public:
    LoopPortWorker(EventLoop& loop, std::function<Millis()> pass)
        : pass_(std::move(pass))
        , timer_(loop.createTimer([this] { run(); }))
    {
        timer_->setSingleShot(true);
        next(Millis { 0 });
    }

    void stop() override { timer_.reset(); }

    void wake() override
    {
        if (!timer_)
            return;
        // During a pass only the flag is set; run() turns it into a zero pause once the pass has
        // returned.
        if (running_)
            woken_ = true;
        else
            next(Millis { 0 });
    }

private:
    void run()
    {
        running_ = true;
        const Millis pause = pass_();
        running_ = false;
        if (!timer_)
            return;
        // UntilWoken leaves the timer stopped, so only wake() starts another pass.
        if (std::exchange(woken_, false))
            next(Millis { 0 });
        else if (pause != UntilWoken)
            next(pause);
    }
    void next(Millis pause)
    {
        timer_->setInterval(pause);
        timer_->start();
    }

    std::function<Millis()> pass_;
    std::unique_ptr<Timer> timer_;
    bool running_ = false;
    bool woken_ = false;
};

} // namespace

std::unique_ptr<PortWorker> ThreadPortWorkers::start(std::function<Millis()> pass)
{
    return std::make_unique<ThreadPortWorker>(std::move(pass));
}

std::unique_ptr<PortWorker> LoopPortWorkers::start(std::function<Millis()> pass)
{
    return std::make_unique<LoopPortWorker>(loop_, std::move(pass));
}

} // namespace talvix
