#pragma once
// A thread of the player, created suspended: it exists (and has its identifier for the log
// table) from creation, and runs its body only once started.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class TPlayerThread {
public:
    explicit TPlayerThread(std::function<void()> body);
    // Waits for the thread (WaitFor).
    ~TPlayerThread();
    TPlayerThread(const TPlayerThread&) = delete;
    TPlayerThread& operator=(const TPlayerThread&) = delete;

    void Start();
    // Waits until the body has returned; a thread that was never started ends without running it.
    void WaitFor();
    std::thread::id ThreadID() const { return id_; }

private:
    enum class State { Suspended, Started, Cancelled };
    void Run(std::function<void()> body);

    std::mutex mutex_;
    std::condition_variable cond_;
    State state_ = State::Suspended;
    std::thread thread_;
    std::thread::id id_;
};
