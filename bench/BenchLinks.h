#pragma once
// Links of the benchmarks: a line of a given speed between two descriptors (PacedRelay), and a
// TCP port on 127.0.0.1 for a station's port to connect to (Listener).

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <thread>

namespace talvix::bench {

using Clock = std::chrono::steady_clock;

// A line of a given speed between two descriptors, on a thread of its own: every byte leaves
// when a real line would have finished sending it, timed to the microsecond (an event loop's
// millisecond timers would add up to a millisecond to each block and each answer). The relay
// itself may wake late; an answer is then timed from when the byte it answers was due, plus the
// time its end took to answer, so that the relay's own lateness is not counted against either end.
class PacedRelay {
public:
    // buffered: the most bytes a lane holds before it stops taking more from its end, as a
    // network serial server's buffer does (0: no limit; the ends' own buffers then fill instead).
    PacedRelay(int a, int b, std::uint32_t bytesPerSecond, std::size_t buffered = 0)
        : byteTime_(std::chrono::nanoseconds(1'000'000'000LL / bytesPerSecond))
        , buffered_(buffered)
    {
        ::pipe2(stop_, O_CLOEXEC);
        lanes_[0].from = a;
        lanes_[0].to = b;
        lanes_[1].from = b;
        lanes_[1].to = a;
        thread_ = std::thread([this] { run(); });
    }
    ~PacedRelay()
    {
        [[maybe_unused]] auto n = ::write(stop_[1], "x", 1);
        thread_.join();
        ::close(stop_[0]);
        ::close(stop_[1]);
    }

private:
    struct Lane {
        int from;
        int to;
        std::deque<std::pair<Clock::time_point, char>> queue;
        Clock::time_point lineFree;
        Clock::duration deliveredLate {}; // of the last bytes this lane handed to its `to` end
        bool open = true;
    };

    void run()
    {
        ::prctl(PR_SET_TIMERSLACK, 1UL);
        for (;;) {
            const auto now = Clock::now();
            std::optional<Clock::time_point> next;
            for (Lane& lane : lanes_) {
                std::string due;
                Clock::time_point lastDue;
                while (!lane.queue.empty() && lane.queue.front().first <= now) {
                    due += lane.queue.front().second;
                    lastDue = lane.queue.front().first;
                    lane.queue.pop_front();
                }
                if (!due.empty()) [[maybe_unused]]
                    auto n = ::send(lane.to, due.data(), due.size(), MSG_NOSIGNAL);
                if (!lane.queue.empty() && (!next || lane.queue.front().first < *next))
                    next = lane.queue.front().first;
            }
            const auto taking = [this](const Lane& lane) {
                return lane.open && (buffered_ == 0 || lane.queue.size() < buffered_);
            };
            pollfd fds[3] = { { stop_[0], POLLIN, 0 }, { taking(lanes_[0]) ? lanes_[0].from : -1, POLLIN, 0 },
                { taking(lanes_[1]) ? lanes_[1].from : -1, POLLIN, 0 } };
            timespec wait {};
            if (next) {
                const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(*next - Clock::now()).count();
                wait.tv_sec = ns > 0 ? ns / 1'000'000'000 : 0;
                wait.tv_nsec = ns > 0 ? ns % 1'000'000'000 : 0;
            }
            if (::ppoll(fds, 3, next ? &wait : nullptr, nullptr) < 0 && errno != EINTR)
                return;
            if (fds[0].revents)
                return;
            for (int i = 0; i < 2; ++i) {
                if (fds[i + 1].revents)
                    take(lanes_[i], lanes_[1 - i]);
            }
        }
    }

    void take(Lane& lane, const Lane& other)
    {
        char buffer[4096];
        const ssize_t n = ::recv(lane.from, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n <= 0) {
            lane.open = n < 0 && errno == EAGAIN;
            return;
        }
        const auto now = Clock::now() - other.deliveredLate;
        for (ssize_t i = 0; i < n; ++i) {
            lane.lineFree = std::max(lane.lineFree, now) + byteTime_;
            lane.queue.emplace_back(lane.lineFree, buffer[i]);
        }
    }

    std::chrono::nanoseconds byteTime_;
    std::size_t buffered_;
    Lane lanes_[2];
    int stop_[2];
    std::thread thread_;
};

// A TCP port on 127.0.0.1 for our port to connect to; the connection's descriptor once made.
class Listener {
public:
    // receiveBuffer: the receive buffer of the connection accepted (0: the system's), which bounds
    // how much the station can hand over ahead of what its peer has taken.
    explicit Listener(int receiveBuffer = 0)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (receiveBuffer > 0)
            ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 1);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~Listener()
    {
        ::close(fd_);
        if (client_ >= 0)
            ::close(client_);
    }
    std::string port() const { return std::to_string(port_); }
    bool accept()
    {
        const int one = 1;
        client_ = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client_ >= 0)
            ::setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return client_ >= 0;
    }
    int client() const { return client_; }

private:
    int fd_ = -1;
    int client_ = -1;
    std::uint16_t port_ = 0;
};

} // namespace talvix::bench
