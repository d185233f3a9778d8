#pragma once
// A thread of the player, created suspended: it exists (and has its identifier for the log
// table) from creation, and runs its body only once started.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// How many player threads of this process have ended by an exception (a program playing one
// movie tells by it whether the playback was whole).
int PlayerThreadFailures();

class TPlayerThread {
public:
    explicit TPlayerThread(std::function<void()> body);
    // Waits for the thread (WaitFor).
    ~TPlayerThread();
    TPlayerThread(const TPlayerThread&) = delete;
    TPlayerThread& operator=(const TPlayerThread&) = delete;

    void Start();
    // Waits until the body has returned; a thread that was never started ends without running it.
    // On the user-interface thread the dispatcher's hand-offs are served meanwhile.
    void WaitFor();
    std::thread::id ThreadID() const { return id_; }
    bool Started() const { return started_.load(); }
    // The body has returned (or thrown; an exception ends only this thread).
    bool Ended() const { return ended_.load(); }

private:
    enum class State { Suspended, Started, Cancelled };
    void Run(std::function<void()> body);

    std::mutex mutex_;
    std::condition_variable cond_;
    State state_ = State::Suspended;
    std::thread thread_;
    std::thread::id id_;
    std::atomic<bool> started_{false};
    std::atomic<bool> ended_{false};
};
