#pragma once
// The EventLoop of the programs: Qt timers and queued invocations on the thread that created it
// (which must run a QCoreApplication event loop). Watched descriptors are gathered in one epoll
// set (ReadinessSet), and Qt watches only that set's descriptor: a wake-up of the loop then costs
// the same with one device open or with hundreds. Tick timers lie on a grid of TickGrid and are
// served by one Qt timer (AlignedTimers), so hundreds of stations' ticks wake the loop at most
// once per grid step.

#include <QObject>
#include <QSocketNotifier>
#include <QThread>

#include <memory>

#include "platform/AlignedTimers.h"
#include "platform/EventLoop.h"
#include "platform/ReadinessSet.h"

namespace talvix {

class QtLoop final : public EventLoop {
public:
    static constexpr Millis TickGrid { 50 };

    QtLoop();
    ~QtLoop() override;

    Millis now() const override;
    LocalDateTime localNow() const override;
    std::unique_ptr<Timer> createTimer(std::function<void()> onTimeout) override;
    std::unique_ptr<Timer> createTickTimer(std::function<void()> onTimeout) override;
    std::unique_ptr<FdWatch> watchFd(int fd, FdEvent event, std::function<void()> onReady) override;
    void post(std::function<void()> fn) override;
    void invokeAndWait(std::function<void()> fn) override;
    bool serveUntil(const std::function<bool()>& predicate, Millis timeout) override;

private:
    QObject context_;
    QThread* loopThread_;
    ReadinessSet readiness_;
    QSocketNotifier readinessNotifier_;
    std::unique_ptr<AlignedTimers> ticks_; // made with the first tick timer
};

} // namespace talvix
