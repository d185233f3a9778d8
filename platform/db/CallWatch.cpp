#include "platform/db/CallWatch.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace platform::db {

namespace {

using Clock = std::chrono::steady_clock;

struct Watched {
    std::chrono::milliseconds limit{0};
    int depth = 0;  // calls armed now (a cleanup call may run inside another's unwinding)
    Clock::time_point deadline;
    isc_db_handle handle = 0;
    // A descriptor of our own for the attachment's socket (-1: not known). Closed only under the
    // watchdog's lock, so a cut never reaches a socket that is no longer this one.
    int socket = -1;
    bool expired = false;
};

// How often the watchdog looks again at a late call it has nothing to cut on yet (an attach
// whose socket is not connected yet).
constexpr auto kLookAgain = std::chrono::milliseconds(50);

thread_local isc_db_handle* attaching = nullptr;

void CloseSocket(Watched& w) {
    if (w.socket >= 0) ::close(w.socket);
    w.socket = -1;
}

// One thread for the whole process. Never destroyed: it may still wait while statics go away.
class Watchdog {
public:
    static Watchdog& Get() {
        static Watchdog* instance = new Watchdog;
        return *instance;
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::map<isc_db_handle*, Watched> watched;
    // When the thread wakes by itself next. A call due later needs no wake-up: many attachments
    // making many calls (a fetch is one) would otherwise wake the thread, and have it look over
    // every attachment, for each call.
    Clock::time_point plannedWake = Clock::time_point::max();
    unsigned long passes = 0;

private:
    Watchdog() {
        std::thread([this] { Run(); }).detach();
    }

    void Run() {
        std::unique_lock lock(mutex);
        for (;;) {
            ++passes;
            Clock::time_point next = Clock::time_point::max();
            const Clock::time_point now = Clock::now();
            for (auto& [db, w] : watched) {
                if (w.depth == 0 || w.expired) continue;
                if (w.deadline <= now && w.socket >= 0) {
                    // Wakes the waiting thread; the library then finds the line dead.
                    w.expired = true;
                    ::shutdown(w.socket, SHUT_RDWR);
                    continue;
                }
                if (w.deadline <= now && w.handle) {
                    w.expired = true;
                    isc_db_handle handle = w.handle;
                    lock.unlock();
                    ISC_STATUS_ARRAY ignored;
                    fb_cancel_operation(ignored, &handle, fb_cancel_abort);
                    lock.lock();
                    next = now;  // the map may have changed meanwhile: look again
                    break;
                }
                const Clock::time_point due = w.deadline <= now ? now + kLookAgain : w.deadline;
                if (due < next) next = due;
            }
            if (next == now) continue;
            plannedWake = next;
            if (next == Clock::time_point::max())
                wake.wait(lock);
            else
                wake.wait_until(lock, next);
            plannedWake = Clock::time_point::min();  // looking again now
        }
    }
};

}  // namespace

void SetCallLimit(isc_db_handle* db, std::chrono::milliseconds limit) noexcept {
    Watchdog& dog = Watchdog::Get();
    std::lock_guard lock(dog.mutex);
    Watched& w = dog.watched[db];
    w.limit = limit;
    w.expired = false;
}

void ForgetCallLimit(isc_db_handle* db) noexcept {
    Watchdog& dog = Watchdog::Get();
    std::lock_guard lock(dog.mutex);
    const auto found = dog.watched.find(db);
    if (found == dog.watched.end()) return;
    CloseSocket(found->second);
    dog.watched.erase(found);
}

void ForgetCallSocket(isc_db_handle* db) noexcept {
    Watchdog& dog = Watchdog::Get();
    std::lock_guard lock(dog.mutex);
    const auto found = dog.watched.find(db);
    if (found != dog.watched.end()) CloseSocket(found->second);
}

namespace {

// The library has just connected `fd` on a thread that is attaching `db`: a TCP socket becomes
// the attachment's (the last one, when the library tries more than one address).
void NoteAttachSocket(isc_db_handle* db, int fd) noexcept {
    int type = 0;
    int domain = 0;
    socklen_t size = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0 || type != SOCK_STREAM) return;
    size = sizeof domain;
    if (getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &size) != 0 ||
        (domain != AF_INET && domain != AF_INET6))
        return;
    const int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) return;
    Watchdog& dog = Watchdog::Get();
    std::lock_guard lock(dog.mutex);
    const auto found = dog.watched.find(db);
    if (found == dog.watched.end()) {
        ::close(own);
        return;
    }
    CloseSocket(found->second);
    found->second.socket = own;
}

}  // namespace

unsigned long WatchdogPasses() noexcept {
    Watchdog& dog = Watchdog::Get();
    std::lock_guard lock(dog.mutex);
    return dog.passes;
}

bool TakeCallExpired(isc_db_handle* db) noexcept {
    Watchdog& dog = Watchdog::Get();
    std::lock_guard lock(dog.mutex);
    const auto found = dog.watched.find(db);
    if (found == dog.watched.end() || !found->second.expired) return false;
    found->second.expired = false;
    return true;
}

BoundedCall::BoundedCall(isc_db_handle* db) noexcept : db_(db) {
    if (!db_ || !*db_) return;
    Watchdog& dog = Watchdog::Get();
    std::lock_guard lock(dog.mutex);
    const auto found = dog.watched.find(db_);
    if (found == dog.watched.end() || found->second.limit.count() <= 0) return;
    Watched& w = found->second;
    if (w.depth++ == 0) {
        w.deadline = Clock::now() + w.limit;
        w.handle = *db_;
        if (w.deadline < dog.plannedWake) dog.wake.notify_one();
    }
    armed_ = true;
}

BoundedCall::~BoundedCall() {
    if (!armed_) return;
    Watchdog& dog = Watchdog::Get();
    std::lock_guard lock(dog.mutex);
    const auto found = dog.watched.find(db_);
    if (found != dog.watched.end() && found->second.depth > 0) --found->second.depth;
}

BoundedAttach::BoundedAttach(isc_db_handle* db, std::chrono::milliseconds limit) noexcept
    : db_(db) {
    Watchdog& dog = Watchdog::Get();
    {
        std::lock_guard lock(dog.mutex);
        Watched& w = dog.watched[db_];
        CloseSocket(w);
        w.expired = false;
        w.handle = 0;
        w.depth = limit.count() > 0 ? 1 : 0;
        w.deadline = Clock::now() + limit;
        if (w.depth > 0 && w.deadline < dog.plannedWake) dog.wake.notify_one();
    }
    attaching = db_;
}

BoundedAttach::~BoundedAttach() {
    attaching = nullptr;
    Watchdog& dog = Watchdog::Get();
    std::lock_guard lock(dog.mutex);
    const auto found = dog.watched.find(db_);
    if (found == dog.watched.end()) return;
    found->second.depth = 0;
    if (*db_ == 0) CloseSocket(found->second);  // the library has let go of its own already
}

}  // namespace platform::db

// The process's connect(): every call goes on to the system's, and a socket connected on a thread
// inside a BoundedAttach is noted as that attachment's. The client library connects its sockets
// through here, since a program's own definition comes first.
extern "C" int connect(int fd, const struct sockaddr* address, socklen_t length) {
    using Connect = int (*)(int, const struct sockaddr*, socklen_t);
    static const Connect system = reinterpret_cast<Connect>(dlsym(RTLD_NEXT, "connect"));
    const int result = system != nullptr
                           ? system(fd, address, length)
                           : static_cast<int>(::syscall(SYS_connect, fd, address, length));
    if (platform::db::attaching != nullptr) {
        const int error = errno;
        platform::db::NoteAttachSocket(platform::db::attaching, fd);
        errno = error;
    }
    return result;
}
