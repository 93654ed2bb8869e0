#include "platform/ReadinessSet.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <system_error>
#include <unordered_map>

namespace talvix {

namespace {

// What wakes each kind of watch; hang-up and error are reported by epoll whatever is asked.
constexpr std::uint32_t readEvents = EPOLLIN | EPOLLPRI | EPOLLHUP | EPOLLERR;
constexpr std::uint32_t writeEvents = EPOLLOUT | EPOLLHUP | EPOLLERR;

// An event names the descriptor in its low half and its registration's generation in the high,
// so an event of a descriptor whose watches went (and whose number was reused) names nobody.
std::uint64_t tag(int fd, std::uint32_t generation)
{
    return (std::uint64_t { generation } << 32) | static_cast<std::uint32_t>(fd);
}

} // namespace

class ReadinessSet::Core {
public:
    struct Registration {
        Watch* read = nullptr;
        Watch* write = nullptr;
        std::uint32_t registeredMask = 0; // 0: not in the epoll set
        std::uint32_t generation = 0;
    };

    Core()
        : epollFd_(::epoll_create1(EPOLL_CLOEXEC))
    {
        if (epollFd_ < 0)
            throw std::system_error(errno, std::generic_category(), "epoll_create1");
    }
    ~Core() { ::close(epollFd_); }

    int fd() const { return epollFd_; }
    void add(int fd, FdEvent event, Watch& watch);
    void forget(int fd, FdEvent event, const Watch& watch);
    // The registration of fd brought in line with its enabled watches: 0 or the errno of the
    // system's refusal.
    int apply(int fd);
    void dispatch();

private:
    Watch* find(int fd, std::uint32_t generation, FdEvent event) const;

    int epollFd_;
    std::unordered_map<int, Registration> registrations_;
    std::uint32_t lastGeneration_ = 0;
};

class ReadinessSet::Watch final : public FdWatch {
public:
    Watch(std::shared_ptr<Core> core, int fd, FdEvent event, std::function<void()> onReady)
        : core_(std::move(core))
        , fd_(fd)
        , event_(event)
        , onReady_(std::move(onReady))
    { }
    ~Watch() override { core_->forget(fd_, event_, *this); }

    void setEnabled(bool enabled) override
    {
        if (enabled_ == enabled)
            return;
        enabled_ = enabled;
        if (const int error = core_->apply(fd_)) {
            enabled_ = false;
            throw std::system_error(error, std::generic_category(), "epoll_ctl");
        }
    }
    bool isEnabled() const override { return enabled_; }

    void fire()
    {
        // The callback may destroy this watch; keep a copy alive for the call.
        auto callback = onReady_;
        callback();
    }

private:
    std::shared_ptr<Core> core_;
    int fd_;
    FdEvent event_;
    std::function<void()> onReady_;
    bool enabled_ = true;
};

void ReadinessSet::Core::add(int fd, FdEvent event, Watch& watch)
{
    const auto [it, added] = registrations_.try_emplace(fd);
    Registration& registration = it->second;
    if (added)
        registration.generation = ++lastGeneration_;
    Watch*& slot = event == FdEvent::Read ? registration.read : registration.write;
    if (slot)
        throw std::logic_error("a descriptor has one watch per event");
    slot = &watch;
}

int ReadinessSet::Core::apply(int fd)
{
    Registration& registration = registrations_.at(fd);
    std::uint32_t mask = 0;
    if (registration.read && registration.read->isEnabled())
        mask |= EPOLLIN | EPOLLPRI;
    if (registration.write && registration.write->isEnabled())
        mask |= EPOLLOUT;
    if (mask == registration.registeredMask)
        return 0;
    if (mask == 0) {
        // Out of the set: a registration without events would still report hang-ups.
        ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
        registration.registeredMask = 0;
        return 0;
    }
    epoll_event change {};
    change.events = mask;
    change.data.u64 = tag(fd, registration.generation);
    const int operation = registration.registeredMask == 0 ? EPOLL_CTL_ADD : EPOLL_CTL_MOD;
    if (::epoll_ctl(epollFd_, operation, fd, &change) != 0)
        return errno;
    registration.registeredMask = mask;
    return 0;
}

void ReadinessSet::Core::forget(int fd, FdEvent event, const Watch& watch)
{
    const auto it = registrations_.find(fd);
    if (it == registrations_.end())
        return;
    Registration& registration = it->second;
    Watch*& slot = event == FdEvent::Read ? registration.read : registration.write;
    if (slot != &watch)
        return; // refused as a second watch of its event: never registered
    slot = nullptr;
    if (registration.read || registration.write) {
        apply(fd); // fewer events only: nothing the system could refuse
        return;
    }
    if (registration.registeredMask != 0)
        ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
    registrations_.erase(it);
}

ReadinessSet::Watch* ReadinessSet::Core::find(int fd, std::uint32_t generation, FdEvent event) const
{
    const auto it = registrations_.find(fd);
    if (it == registrations_.end() || it->second.generation != generation)
        return nullptr;
    Watch* watch = event == FdEvent::Read ? it->second.read : it->second.write;
    return watch && watch->isEnabled() ? watch : nullptr;
}

void ReadinessSet::Core::dispatch()
{
    // One batch per call: what is left stays ready, so the loop comes back for it after serving
    // everything else.
    std::array<epoll_event, 64> ready {};
    int count;
    do {
        count = ::epoll_wait(epollFd_, ready.data(), static_cast<int>(ready.size()), 0);
    } while (count < 0 && errno == EINTR);
    for (int i = 0; i < count; ++i) {
        const int fd = static_cast<int>(static_cast<std::uint32_t>(ready[i].data.u64));
        const auto generation = static_cast<std::uint32_t>(ready[i].data.u64 >> 32);
        // Looked up afresh before each call: an earlier callback may have changed anything.
        if (ready[i].events & readEvents)
            if (Watch* watch = find(fd, generation, FdEvent::Read))
                watch->fire();
        if (ready[i].events & writeEvents)
            if (Watch* watch = find(fd, generation, FdEvent::Write))
                watch->fire();
    }
}

ReadinessSet::ReadinessSet()
    : core_(std::make_shared<Core>())
{ }

ReadinessSet::~ReadinessSet() = default;

int ReadinessSet::fd() const
{
    return core_->fd();
}

std::unique_ptr<FdWatch> ReadinessSet::watch(int fd, FdEvent event, std::function<void()> onReady)
{
    auto watch = std::make_unique<Watch>(core_, fd, event, std::move(onReady));
    core_->add(fd, event, *watch);
    if (const int error = core_->apply(fd))
        throw std::system_error(error, std::generic_category(), "epoll_ctl"); // the watch's end forgets it
    return watch;
}

void ReadinessSet::dispatch()
{
    core_->dispatch();
}

} // namespace talvix
