#pragma once
// Takes one stream's packets from its packet queue and hands back one decoded frame or subtitle
// per call, following the queue's serial so that nothing from before a flush survives.

#include "client/player/FFmpeg.h"
#include "client/player/PlayerThread.h"
#include "client/player/decoding/AVPacketQue.h"
#include "client/player/decoding/FirstPicture.h"
#include "client/player/decoding/FrameQueue.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// What a decoder needs of its player.
class IDecoderOwner {
public:
    // The end-of-stream marker reached a sound or video decoder.
    virtual void NotifyPlaybackFinished() = 0;
    virtual ~IDecoderOwner() = default;
};

class TDecoder {
public:
    // Takes over the codec context. Aempty_queue_cond (may be null) is signalled whenever the
    // decoder finds its packet queue empty.
    TDecoder(IDecoderOwner* APlayer, AVCodecContext* Aavctx, TAVPacketQueue* Aqueue,
             std::condition_variable* Aempty_queue_cond);
    // A decoder whose thread still exists aborts its queue, wakes its frame ring and waits for
    // the thread first.
    ~TDecoder();
    TDecoder(const TDecoder&) = delete;
    TDecoder& operator=(const TDecoder&) = delete;

    // Keeps the (suspended) thread, which may be null, and starts the packet queue. fq (may be
    // null) is the frame ring the thread fills: the destructor wakes it.
    void start(std::unique_ptr<TPlayerThread> AThread, TFrameQueue* fq = nullptr);
    // Runs the thread kept by start (the read thread does this).
    void StartThread();
    TPlayerThread* Thread() const { return FThread.get(); }
    // The decoder's thread was started and has ended (a library call failed): the stream
    // produces nothing more.
    bool ThreadEnded() const { return FThread && FThread->Started() && FThread->Ended(); }
    // The caller has aborted the packet queue. Wakes the frame queue (may be null), removes the
    // thread's log sink, waits for the thread and frees it, flushes the packet queue. Never from
    // the decoder's own thread.
    void abort(TFrameQueue* fq);
    // 1: frame or sub holds a new item; 0: drained at the end of the input; -1: queue aborted.
    int decode_frame(AVFrame* frame, AVSubtitle* sub);

    AVCodecContext* avctx() const { return avctx_; }

    // A decoder that may not work on this machine (a hardware one): when its first packets fail
    // before any frame came out, make() gives a replacement context (the software decoder of the
    // same stream, opened), which takes over and is sent the failed packets again. make() may
    // return null: the decoder then goes on as it is. Before the thread starts.
    void SetFallback(std::function<AVCodecContext*()> make, int failuresAllowed);
    bool FellBack() const { return fell_back_; }
    // A picture decoder with frame threads: quick (an open single-threaded decoder of the same
    // stream, taken over) gives the first picture of each serial (TFirstPicture). Before the
    // thread starts.
    void SetFirstPicture(AVCodecContext* quick);
    TAVPacketQueue* queue() const { return queue_; }

    int pkt_serial = -1;
    std::atomic<int> finished{0};  // read by the read thread
    std::int64_t start_pts = AV_NOPTS_VALUE;
    AVRational start_pts_tb{0, 0};
    std::int64_t next_pts = 0;
    AVRational next_pts_tb{0, 0};

private:
    // Next packet of the queue's current serial into pkt; false when the queue is aborted.
    bool FetchPacket(AVPacket* pkt);
    void ReceiveSoundTimestamps(AVFrame* frame);
    int DecodeSubtitle(AVSubtitle* sub, AVPacket* pkt);
    void SendPacket(AVPacket* pkt);
    void ReleasePacket(AVPacket* pkt) const;
    // A packet or a frame failed: counts it while the fallback is armed, switching at the limit.
    void CountFailure();
    void SwitchToFallback();
    void DisarmFallback();

    std::function<AVCodecContext*()> fallback_;
    int failures_allowed_ = 0;
    int failures_ = 0;
    bool fell_back_ = false;
    std::vector<AVPacket*> held_;  // references to the packets sent while the fallback is armed
    std::unique_ptr<TFirstPicture> first_;

    IDecoderOwner* FPlayer;
    AVPacket pkt_;  // a packet the codec did not take yet, valid while packet_pending
    TAVPacketQueue* queue_;
    AVCodecContext* avctx_;
    int packet_pending_ = 0;
    std::condition_variable* empty_queue_cond_;
    std::unique_ptr<TPlayerThread> FThread;
    TFrameQueue* FFrameQueue = nullptr;
};
