/*
 * Passes decoded frames through a ring of reused slots. The writer fills the slot that
 * peek_writable gives it and publishes it with push; the reader looks at slots through the other
 * peek methods and gives them back with next. Both sides meet in size_, which also counts a shown
 * frame that is being kept. A flush only sets a mark in a running count of frames, up to which the
 * reader discards through the same next.
 */
#include "client/player/decoding/FrameQueue.h"

#include <algorithm>
#include <new>

TFrameQueue::TFrameQueue(TAVPacketQueue* Apktq, int Amax_size, int Akeep_last)
    : max_size_(std::clamp(Amax_size, 1, kMaxSlots)), keep_last_(Akeep_last ? 1 : 0), pktq_(Apktq) {
    for (int i = 0; i < max_size_; ++i) {
        queue_[i].frame = av_frame_alloc();
        if (!queue_[i].frame) {
            // A constructor that throws gets no destructor call, so the frames allocated so far
            // are freed here.
            for (int j = 0; j < i; ++j) {
                av_frame_free(&queue_[j].frame);
            }
            throw std::bad_alloc();
        }
    }
}

TFrameQueue::~TFrameQueue() {
    for (int i = 0; i < max_size_; ++i) {
        unref_item(&queue_[i]);
        av_frame_free(&queue_[i].frame);
    }
}

void TFrameQueue::unref_item(TVideoFrame* vp) {
    if (vp->subrects) {
        // The count comes from sub, so the copies must go before avsubtitle_free clears it.
        for (unsigned i = 0; i < vp->sub.num_rects; ++i) {
            if (vp->subrects[i]) {
                av_freep(&vp->subrects[i]->data[0]);
                av_freep(&vp->subrects[i]);
            }
        }
        av_freep(&vp->subrects);
    }
    av_frame_unref(vp->frame);
    avsubtitle_free(&vp->sub);
}

void TFrameQueue::signal() {
    // Under the lock, the wake-up cannot fall between a waiter's check and its sleep and be lost.
    std::lock_guard lock(mutex_);
    cond_.notify_all();
}

TVideoFrame* TFrameQueue::peek() {
    return &queue_[(rindex_ + rindex_shown_) % max_size_];
}

TVideoFrame* TFrameQueue::peek_next() {
    return &queue_[(rindex_ + rindex_shown_ + 1) % max_size_];
}

TVideoFrame* TFrameQueue::peek_last() {
    return &queue_[rindex_];
}

TVideoFrame* TFrameQueue::peek_writable() {
    {
        std::unique_lock lock(mutex_);
        cond_.wait(lock, [this] { return size_ < max_size_ || Aborted(); });
    }
    if (Aborted()) {
        return nullptr;
    }
    return &queue_[windex_];
}

TVideoFrame* TFrameQueue::peek_readable(bool block) {
    for (;;) {
        ApplyFlush();
        {
            std::unique_lock lock(mutex_);
            const auto readable = [this] { return Readable() > 0 || Aborted(); };
            if (block) {
                cond_.wait(lock, readable);
            } else if (!readable()) {
                return nullptr;
            }
        }
        if (Aborted()) {
            return nullptr;
        }
        // A flush may have arrived during the wait; the loop then drops the stale frames and waits
        // again.
        if (!FlushPending()) {
            return peek();
        }
    }
}

void TFrameQueue::push() {
    if (++windex_ == max_size_) {
        windex_ = 0;
    }
    std::lock_guard lock(mutex_);
    ++size_;
    ++pushed_;
    cond_.notify_one();
}

void TFrameQueue::next() {
    ++taken_;
    // The first frame taken is only marked as shown: size_ stays, so with 3 filled slots Readable
    // gives 2. Later calls release the previously kept frame instead.
    if (keep_last_ && !rindex_shown_) {
        rindex_shown_ = 1;
        return;
    }
    // Emptied before size_ falls, because the writer may refill the slot from then on.
    unref_item(&queue_[rindex_]);
    if (++rindex_ == max_size_) {
        rindex_ = 0;
    }
    std::lock_guard lock(mutex_);
    --size_;
    cond_.notify_one();
}

int TFrameQueue::nb_remaining() {
    ApplyFlush();
    return Readable();
}

std::int64_t TFrameQueue::last_pos() const {
    const TVideoFrame& fp = queue_[rindex_];
    if (rindex_shown_ && fp.serial == pktq_.load()->Serial()) {
        return fp.pos;
    }
    return -1;
}

void TFrameQueue::flush() {
    std::lock_guard lock(mutex_);
    // With 10 pushed and 7 taken, the next three are dropped, while an eleventh pushed later
    // survives.
    flush_mark_ = pushed_.load();
    // A reader waiting in peek_readable re-checks and drops the frames.
    cond_.notify_all();
}

void TFrameQueue::ApplyFlush() {
    while (FlushPending() && !Aborted()) {
        // A dropped frame becomes the last one without ever being shown: it gives up its picture,
        // or a display pass would show a picture of before the flush.
        queue_[(rindex_ + rindex_shown_) % max_size_].bmp = nullptr;
        next();
    }
}

void TFrameQueue::SetPacketQueue(TAVPacketQueue* Apktq) {
    std::lock_guard lock(mutex_);
    pktq_ = Apktq;
    cond_.notify_all();
}
