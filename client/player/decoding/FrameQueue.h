#pragma once
// Fixed ring of decoded frames between one stream's decoder thread (the only writer) and its
// output side (the only reader). Any thread may ask for a flush; the reader carries it out.

#include "client/player/FFmpeg.h"
#include "client/player/decoding/AVPacketQue.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

struct TVideoFrame {
    AVFrame* frame = nullptr;  // owned by the ring
    AVSubtitle sub{};
    AVSubtitleRect** subrects = nullptr;  // optional copies of sub's rectangles
    int serial = 0;
    double pts = 0;       // seconds, NaN when unknown
    double duration = 0;  // seconds
    std::int64_t pos = -1;
    AVFrame* bmp = nullptr;  // belongs to the picture path; the ring never frees it
    int width = 0;
    int height = 0;
};

class TFrameQueue {
public:
    static constexpr int kMaxSlots = 16;

    // The ring uses min(Amax_size, 16) slots; with Akeep_last other than 0 the frame taken last
    // stays readable (peek_last) until the next one is taken. Throws std::bad_alloc when a slot's
    // frame cannot be allocated.
    TFrameQueue(TAVPacketQueue* Apktq, int Amax_size, int Akeep_last);
    ~TFrameQueue();
    TFrameQueue(const TFrameQueue&) = delete;
    TFrameQueue& operator=(const TFrameQueue&) = delete;

    // Writer: waits for a free slot; null once the packet queue is aborted.
    TVideoFrame* peek_writable();
    // Writer: the slot from peek_writable is filled.
    void push();
    // Reader: the next readable slot. With block false it never waits and gives null when
    // nothing is readable; null in any case once the packet queue is aborted.
    TVideoFrame* peek_readable(bool block);
    // Reader, without the lock and without checking that the slot is filled.
    TVideoFrame* peek();
    TVideoFrame* peek_next();
    TVideoFrame* peek_last();
    // Slot i of the ring, for releasing what the picture path left in it after the threads ended.
    TVideoFrame* slot(int i) { return &queue_[i]; }
    // Reader: done with the current slot (kept as the last shown one under keep_last).
    void next();
    // Reader: readable frames, after carrying out a pending flush.
    int nb_remaining();
    // Position of the last shown frame while it is of the packet queue's serial, else -1.
    std::int64_t last_pos() const;
    // Any thread: every frame pushed so far is dropped before the reader sees it (the reader
    // carries this out in nb_remaining and peek_readable).
    void flush();
    // Wakes a waiting writer or reader (after the packet queue was aborted).
    void signal();
    // The stream's packet queue was replaced (a stream switch); safe while the reader runs. The
    // old queue must stay alive until no reader can still be looking at it.
    void SetPacketQueue(TAVPacketQueue* Apktq);
    TAVPacketQueue* PacketQueue() const { return pktq_.load(); }
    static void unref_item(TVideoFrame* vp);

    int max_size() const { return max_size_; }
    int keep_last() const { return keep_last_; }
    int rindex_shown() const { return rindex_shown_; }

private:
    TVideoFrame queue_[kMaxSlots];
    int rindex_ = 0;            // reader only
    int windex_ = 0;            // writer only
    std::atomic<int> size_{0};  // changes under mutex_
    int max_size_;
    int keep_last_;
    int rindex_shown_ = 0;                     // reader only
    std::int64_t taken_ = 0;                   // reader only: frames taken by next()
    std::atomic<std::int64_t> pushed_{0};      // changes under mutex_
    std::atomic<std::int64_t> flush_mark_{0};  // frames before this one are to be dropped
    std::mutex mutex_;
    std::condition_variable cond_;
    std::atomic<TAVPacketQueue*> pktq_;

    bool Aborted() const { return pktq_.load()->AbortRequest(); }
    int Readable() const { return size_ - rindex_shown_; }
    bool FlushPending() const { return taken_ < flush_mark_.load() && Readable() > 0; }
    void ApplyFlush();
};
