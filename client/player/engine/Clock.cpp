/*
 * Keeps a playback position that runs on by itself between updates: a write stores a value with
 * its offset from the monotonic time, and a read adds the present time back. Writers lock a mutex,
 * change a copy of the fields and publish it whole; readers take a snapshot without the lock. With
 * a packet queue bound, a reading holds only while its serial matches the queue's, and otherwise
 * it is NaN until a value with the matching serial is set.
 */
#include "client/player/engine/Clock.h"

#include "client/player/FFmpeg.h"
#include "client/player/decoding/AVPacketQue.h"

extern "C" {
#include <libavutil/time.h>
}

#include <cmath>
#include <limits>

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Beyond this the two clocks are not the same timeline (a jump in the stream).
constexpr double kNoSyncThreshold = 10.0;
}  // namespace

double PlayerNow() {
    return static_cast<double>(av_gettime_relative()) / 1000000.0;
}

TClock::TClock() : pts_(kNaN), pts_drift_(kNaN), last_updated_(0.0) {}

// Each field is stored with release and loaded with acquire, so the counter's odd value is seen
// before any field of the update, and the closing load of the counter comes after the fields.
void TClock::Publish(const Fields& f) {
    // An update moves the counter by two, say 4 to 5 to 6, so an odd value means one is under way;
    // parity survives the 32-bit wrap. The relaxed load is enough because only the holder of
    // writer_ changes the counter.
    const std::uint32_t s = seq_.load(std::memory_order_relaxed);
    seq_.store(s + 1, std::memory_order_relaxed);
    pts_.store(f.pts, std::memory_order_release);
    pts_drift_.store(f.pts_drift, std::memory_order_release);
    last_updated_.store(f.last_updated, std::memory_order_release);
    speed_.store(f.speed, std::memory_order_release);
    serial_.store(f.serial, std::memory_order_release);
    paused_.store(f.paused, std::memory_order_release);
    line_.store(f.line, std::memory_order_release);
    seq_.store(s + 2, std::memory_order_release);
}

TClock::Fields TClock::ReadLocked() const {
    return Fields{
        pts_.load(std::memory_order_relaxed),          pts_drift_.load(std::memory_order_relaxed),
        last_updated_.load(std::memory_order_relaxed), speed_.load(std::memory_order_relaxed),
        serial_.load(std::memory_order_relaxed),       paused_.load(std::memory_order_relaxed),
        line_.load(std::memory_order_relaxed)};
}

TClock::Fields TClock::Read() const {
    for (;;) {
        const std::uint32_t before = seq_.load(std::memory_order_acquire);
        Fields f{pts_.load(std::memory_order_acquire),
                 pts_drift_.load(std::memory_order_acquire),
                 last_updated_.load(std::memory_order_acquire),
                 speed_.load(std::memory_order_acquire),
                 serial_.load(std::memory_order_acquire),
                 paused_.load(std::memory_order_acquire),
                 line_.load(std::memory_order_acquire)};
        const std::uint32_t after = seq_.load(std::memory_order_relaxed);
        // A snapshot begun at 5 met a half-done update, and one begun at 4 but ended at 6 may mix
        // two; both are dropped and read again.
        if (before == after && (before & 1u) == 0) {
            return f;
        }
    }
}

int TClock::QueueSerial() const {
    const TAVPacketQueue* queue = queue_.load(std::memory_order_acquire);
    return queue ? queue->Serial() : serial();
}

double TClock::ValueAt(const Fields& f, int queueSerial, double now) {
    if (queueSerial != f.serial) {
        return kNaN;
    }
    if (f.paused) {
        return f.pts;
    }
    // The value at the last update plus the elapsed time scaled by speed. With pts 5 set at time
    // 100 (drift -95), a read at 104 gives 9 at speed 1 and 13 at speed 2.
    return f.pts_drift + now - (now - f.last_updated) * (1.0 - f.speed);
}

double TClock::GetClockAt(double now) const {
    const Fields f = Read();
    const TAVPacketQueue* queue = queue_.load(std::memory_order_acquire);
    // Without a queue the snapshot's own serial is passed, so the check holds; calling serial()
    // instead could pick up a later update.
    return ValueAt(f, queue ? queue->Serial() : f.serial, now);
}

double TClock::GetPlayed() const {
    const double now = PlayerNow();
    const Fields f = Read();
    const TAVPacketQueue* queue = queue_.load(std::memory_order_acquire);
    return ValueAt(f, queue ? queue->Serial() : f.serial, now) + f.line;
}

void TClock::InitClock(const TAVPacketQueue* queue) {
    std::lock_guard lock(writer_);
    queue_.store(queue, std::memory_order_release);
    const double now = PlayerNow();
    Publish(Fields{kNaN, kNaN - now, now, 1.0, -1, false, 0.0});
}

void TClock::SetQueue(const TAVPacketQueue* queue) {
    queue_.store(queue, std::memory_order_release);
}

void TClock::SetClockAt(double pts, int serial, double time) {
    Set(pts, serial, time, nullptr);
}

void TClock::SetClockAt(double pts, int serial, double time, double line) {
    Set(pts, serial, time, &line);
}

void TClock::Set(double pts, int serial, double time, const double* line) {
    std::lock_guard lock(writer_);
    Fields f = ReadLocked();
    f.pts = pts;
    f.last_updated = time;
    f.pts_drift = pts - time;
    f.serial = serial;
    if (line) f.line = *line;
    Publish(f);
}

void TClock::SetClockSpeed(double speed) {
    std::lock_guard lock(writer_);
    Fields f = ReadLocked();
    const double now = PlayerNow();
    const TAVPacketQueue* queue = queue_.load(std::memory_order_acquire);
    // Read at the old speed and re-based to now before the new speed is stored; otherwise the time
    // already elapsed would be rescaled and the reading would jump.
    const double value = ValueAt(f, queue ? queue->Serial() : f.serial, now);
    f.pts = value;
    f.last_updated = now;
    f.pts_drift = value - now;
    f.speed = speed;
    Publish(f);
}

void TClock::Rebase() {
    std::lock_guard lock(writer_);
    Fields f = ReadLocked();
    const double now = PlayerNow();
    const TAVPacketQueue* queue = queue_.load(std::memory_order_acquire);
    const double value = ValueAt(f, queue ? queue->Serial() : f.serial, now);
    f.pts = value;
    f.last_updated = now;
    f.pts_drift = value - now;
    Publish(f);
}

// Changes only the flag, and a paused clock reads the value of the last update. Rebase before
// pausing holds the current reading; Rebase before resuming keeps the paused time from being
// added.
void TClock::SetPaused(bool paused) {
    std::lock_guard lock(writer_);
    Fields f = ReadLocked();
    f.paused = paused;
    Publish(f);
}

void TClock::SyncClockToSlave(const TClock& slave) {
    const double now = PlayerNow();
    // Read before this clock's own lock is taken and without the slave's, so two clocks syncing to
    // each other cannot deadlock.
    const Fields s = slave.Read();
    const TAVPacketQueue* slaveQueue = slave.queue_.load(std::memory_order_acquire);
    const double slaveValue = ValueAt(s, slaveQueue ? slaveQueue->Serial() : s.serial, now);
    if (std::isnan(slaveValue)) {
        return;
    }
    const int slaveSerial = s.serial;
    std::lock_guard lock(writer_);
    const Fields f = ReadLocked();
    const TAVPacketQueue* queue = queue_.load(std::memory_order_acquire);
    const double value = ValueAt(f, queue ? queue->Serial() : f.serial, now);
    // A gap of exactly 10.0 is left alone. Speed and pause state stay this clock's own.
    if (std::isnan(value) || std::fabs(value - slaveValue) > kNoSyncThreshold) {
        Fields g = f;
        g.pts = slaveValue;
        g.last_updated = now;
        g.pts_drift = slaveValue - now;
        g.serial = slaveSerial;
        g.line = s.line;
        Publish(g);
    }
}
