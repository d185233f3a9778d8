#pragma once
// The refresh thread's sleep between pacing passes: it lasts until the next picture is due, and
// ends early when a picture arrives that the thread was not waiting for, or the movie closes.

#include <condition_variable>
#include <mutex>

class TRefreshWake {
public:
    // Sleeps up to the given seconds, less when Notify comes first (also when it came since the
    // last sleep). Zero or less returns at once.
    void Wait(double seconds);
    void Notify();

private:
    std::mutex mutex_;
    std::condition_variable cond_;
    bool pending_ = false;
};
