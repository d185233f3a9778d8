#pragma once
// A worker thread that runs one method once. It starts as soon as it is made, swallows whatever
// the method throws, and is not freed by ending: its owner stops it (Terminate, then WaitFor)
// and frees it. The method learns of a stop through Terminated() and may sleep with Sleep(),
// which a stop cuts short.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class TFetchDataThread {
public:
    using TExecuteMethod = std::function<void()>;

    explicit TFetchDataThread(TExecuteMethod method);
    // Stops the thread and waits for it, serving its hand-offs meanwhile.
    ~TFetchDataThread();
    TFetchDataThread(const TFetchDataThread&) = delete;
    TFetchDataThread& operator=(const TFetchDataThread&) = delete;

    // Asks the method to stop; returns at once.
    void Terminate();
    bool Terminated() const { return terminated_.load(); }
    // Waits until the method has returned. On the user-interface thread it keeps running the
    // thread's hand-offs, so a thread waiting in one can finish.
    void WaitFor();
    bool Finished() const { return finished_.load(); }

    // For the method: waits for the time or until Terminate, whichever comes first.
    void Sleep(std::chrono::milliseconds time);
    // The thread object whose method is running on the calling thread (none elsewhere).
    static TFetchDataThread* CurrentThread();

private:
    void Execute();

    TExecuteMethod FExecuteMethod;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;  // last: it starts once the rest is in place
};
