#pragma once
// One of a player's three clocks (sound, video, external). Several threads write a clock (the
// mixer thread, the refresh thread, the read thread, whoever pauses), and any thread reads it
// without waiting: each update is published whole under a sequence counter, so a reader never
// sees half of one update and half of another.

#include <atomic>
#include <cstdint>
#include <mutex>

class TAVPacketQueue;

// The player's "now": the monotonic clock in seconds.
double PlayerNow();

class TClock {
public:
    // One consistent reading of the fields.
    struct Fields {
        double pts;           // value at the last update; NaN when unknown
        double pts_drift;     // pts minus the time of the last update
        double last_updated;  // time of the last update
        double speed;         // 1.0 normally
        int serial;           // serial of the packets the value came from; -1 after InitClock
        bool paused;
        // Added to the value for the time played: the stamps' jumps and restarts met since the
        // serial began (a new time line goes on from where the last one ended). 0 at InitClock.
        double line;
    };

    TClock();
    TClock(const TClock&) = delete;
    TClock& operator=(const TClock&) = delete;

    // Speed 1.0, running, value unknown with serial -1. The clock belongs to the queue's serial;
    // a null queue means the clock's own serial (the external clock).
    void InitClock(const TAVPacketQueue* queue);
    // The packet queue was replaced (a stream switch); bind before the old one is freed.
    void SetQueue(const TAVPacketQueue* queue);

    // NaN when the value belongs to packets that were flushed since.
    double GetClock() const { return GetClockAt(PlayerNow()); }
    double GetClockAt(double now) const;
    // Keeps the line shift.
    void SetClockAt(double pts, int serial, double time);
    void SetClock(double pts, int serial) { SetClockAt(pts, serial, PlayerNow()); }
    // The same with a new line shift, published with the value.
    void SetClockAt(double pts, int serial, double time, double line);
    void SetClock(double pts, int serial, double line) {
        SetClockAt(pts, serial, PlayerNow(), line);
    }
    // The time played: the value plus the line shift; NaN when the value is.
    double GetPlayed() const;
    // Keeps the current reading and changes the speed from now on.
    void SetClockSpeed(double speed);
    // Sets the clock to its own current reading and serial (a pause or resume re-bases it).
    void Rebase();
    void SetPaused(bool paused);
    // Takes the slave's value (and line shift) when it is known and this clock is unknown or 10 s
    // or more away.
    void SyncClockToSlave(const TClock& slave);

    Fields Read() const;
    double pts() const { return Read().pts; }
    double last_updated() const { return Read().last_updated; }
    double speed() const { return Read().speed; }
    int serial() const { return Read().serial; }
    bool paused() const { return Read().paused; }
    double line() const { return Read().line; }
    // The serial the clock's value must match: the bound queue's, or the clock's own.
    int QueueSerial() const;

private:
    static double ValueAt(const Fields& f, int queueSerial, double now);
    void Publish(const Fields& f);  // caller holds writer_
    // A new value; the line shift too when line is given.
    void Set(double pts, int serial, double time, const double* line);
    Fields ReadLocked() const;  // caller holds writer_

    std::mutex writer_;  // one writer at a time; readers never take it
    std::atomic<std::uint32_t> seq_{0};
    std::atomic<double> pts_;
    std::atomic<double> pts_drift_;
    std::atomic<double> last_updated_;
    std::atomic<double> speed_{1.0};
    std::atomic<int> serial_{-1};
    std::atomic<bool> paused_{false};
    std::atomic<double> line_{0.0};
    std::atomic<const TAVPacketQueue*> queue_{nullptr};
};
