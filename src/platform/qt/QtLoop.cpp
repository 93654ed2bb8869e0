/*
 * Implements EventLoop on Qt. Each Timer wraps its own QTimer. Posted functions reach the loop
 * thread through the context_ QObject, and every watched descriptor is dispatched by readiness_
 * when its single descriptor turns readable.
 */
#include "platform/qt/QtLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>

namespace talvix {

namespace {

class QtTimer final : public Timer {
public:
    explicit QtTimer(std::function<void()> onTimeout)
        : onTimeout_(std::move(onTimeout))
    {
        // A precise timer fires at the interval asked for, rather than letting Qt's default coarse
        // timer move the firing.
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // The callback may destroy this timer; keep a copy alive for the call.
            auto callback = onTimeout_;
            callback();
        });
    }
    // QTimer takes an int of milliseconds, so the interval is narrowed to that.
    void setInterval(Millis interval) override { timer_.setInterval(static_cast<int>(interval.count())); }
    Millis interval() const override { return Millis { timer_.interval() }; }
    void setSingleShot(bool singleShot) override { timer_.setSingleShot(singleShot); }
    bool isSingleShot() const override { return timer_.isSingleShot(); }
    void start() override { timer_.start(); }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
    std::function<void()> onTimeout_;
};

} // namespace

// readiness_ is declared before readinessNotifier_, so its descriptor already exists when the
// notifier is built from it; loopThread_ is recorded for invokeAndWait.
QtLoop::QtLoop()
    : loopThread_(QThread::currentThread())
    , readinessNotifier_(readiness_.fd(), QSocketNotifier::Read)
{
    // One activation lets readiness_ run the callbacks of all watches that are ready, however many
    // descriptors are watched.
    QObject::connect(&readinessNotifier_, &QSocketNotifier::activated, [this] { readiness_.dispatch(); });
}

QtLoop::~QtLoop() = default;

Millis QtLoop::now() const
{
    // The steady clock does not jump when the wall clock is set; its epoch is arbitrary, so only
    // differences between two readings mean anything.
    return std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now().time_since_epoch());
}

LocalDateTime QtLoop::localNow() const
{
    return systemLocalNow();
}

std::unique_ptr<Timer> QtLoop::createTimer(std::function<void()> onTimeout)
{
    return std::make_unique<QtTimer>(std::move(onTimeout));
}

std::unique_ptr<Timer> QtLoop::createTickTimer(std::function<void()> onTimeout)
{
    // The shared AlignedTimers is built with the first tick timer, and every later tick timer
    // joins the same grid.
    if (!ticks_)
        ticks_ = std::make_unique<AlignedTimers>(*this, TickGrid);
    return ticks_->createTimer(std::move(onTimeout));
}

std::unique_ptr<FdWatch> QtLoop::watchFd(int fd, FdEvent event, std::function<void()> onReady)
{
    return readiness_.watch(fd, event, std::move(onReady));
}

void QtLoop::post(std::function<void()> fn)
{
    // context_ belongs to the thread that built the loop, so fn runs there later, never inside
    // post, even when post is called from another thread.
    QMetaObject::invokeMethod(&context_, std::move(fn), Qt::QueuedConnection);
}

void QtLoop::invokeAndWait(std::function<void()> fn)
{
    // On the loop thread, a blocking queued call would wait for its own thread and never return,
    // so fn runs directly instead.
    if (QThread::currentThread() == loopThread_)
        fn();
    else
        QMetaObject::invokeMethod(&context_, std::move(fn), Qt::BlockingQueuedConnection);
}

bool QtLoop::serveUntil(const std::function<bool()>& predicate, Millis timeout)
{
    // The predicate may change without any event of ours (another thread finishing, another
    // program removing a file), so it is looked at again at least every pollInterval.
    constexpr int pollInterval = 10;
    // The timeout counts from entry, and the predicate is tested before the time, so even a
    // timeout of 0 evaluates it once.
    QElapsedTimer clock;
    clock.start();
    QEventLoop nested;
    // The repeating wake timer has no slot; its timer events alone end WaitForMoreEvents at most
    // pollInterval apart.
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(pollInterval);
    for (;;) {
        if (predicate())
            return true;
        if (clock.elapsed() >= timeout.count())
            return false;
        // Any pending events run here, nested inside the caller, including other timers, posted
        // functions and descriptor callbacks.
        nested.processEvents(QEventLoop::WaitForMoreEvents);
    }
}

} // namespace talvix
