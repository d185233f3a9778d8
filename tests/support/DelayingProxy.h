#pragma once
// A loopback TCP proxy that holds every chunk for a fixed delay in each direction, as a slow
// network link would: a statement then takes at least two delays, long enough for a second press
// to arrive while the first one's write is still under way.

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace testsupport {

class DelayingProxy {
public:
    DelayingProxy(int targetPort, std::chrono::milliseconds delayEachWay);
    ~DelayingProxy();
    DelayingProxy(const DelayingProxy&) = delete;
    DelayingProxy& operator=(const DelayingProxy&) = delete;

    int Port() const { return port_; }
    std::chrono::milliseconds Delay() const { return delay_; }

private:
    struct Link;
    void Accept();
    int targetPort_;
    std::chrono::milliseconds delay_;
    int port_ = 0;
    int listenFd_ = -1;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<std::unique_ptr<Link>> links_;
    std::thread acceptor_;
};

}  // namespace testsupport
