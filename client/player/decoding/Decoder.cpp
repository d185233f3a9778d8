/*
 * Runs a receive-and-send loop around one codec context: decode_frame first collects what the
 * codec already has, then fetches a packet, acts on markers and sends the rest. A packet the codec
 * refuses for now waits in pkt_ and is taken before the queue's next one. Two optional helpers
 * hook in: a replacement context that takes over after early failures, and a quick decoder for the
 * first picture after a flush. Set them up before StartThread; to stop, abort the packet queue
 * first, then call abort to join the thread.
 */
#include "client/player/decoding/Decoder.h"

#include "client/player/AVLogBridge.h"

#include <utility>

namespace {

// With this many copies held, the next packet drops them all and disarms the fallback, which
// bounds the memory.
constexpr std::size_t kMaxHeldPackets = 64;

bool HasPayloadOf(const AVPacket& pkt, const AVPacket* marker) {
    return marker && pkt.data && pkt.data == marker->data;
}

}  // namespace

TDecoder::TDecoder(IDecoderOwner* APlayer, AVCodecContext* Aavctx, TAVPacketQueue* Aqueue,
                   std::condition_variable* Aempty_queue_cond)
    : FPlayer(APlayer),
      pkt_(BlankPacket()),
      queue_(Aqueue),
      avctx_(Aavctx),
      empty_queue_cond_(Aempty_queue_cond) {}

TDecoder::~TDecoder() {
    // The queue is aborted first, since the thread may be blocked in Get and the join would not
    // return. The packet and the context are released only afterwards, because the thread uses
    // both.
    if (FThread) {
        queue_->Abort();
        abort(FFrameQueue);
    }
    av_packet_unref(&pkt_);
    DisarmFallback();
    avcodec_free_context(&avctx_);
}

void TDecoder::SetFallback(std::function<AVCodecContext*()> make, int failuresAllowed) {
    fallback_ = std::move(make);
    failures_allowed_ = failuresAllowed;
    failures_ = 0;
}

void TDecoder::DisarmFallback() {
    fallback_ = nullptr;
    for (AVPacket*& held : held_) {
        av_packet_free(&held);
    }
    held_.clear();
}

void TDecoder::CountFailure() {
    // With a limit of 3 the third failure switches; while no fallback is armed the counter does
    // not move.
    if (fallback_ && ++failures_ >= failures_allowed_) {
        SwitchToFallback();
    }
}

void TDecoder::SwitchToFallback() {
    AVCodecContext* replacement = fallback_();
    if (!replacement) {
        DisarmFallback();
        return;
    }
    avcodec_free_context(&avctx_);
    avctx_ = replacement;
    fell_back_ = true;
    std::vector<AVPacket*> again = std::move(held_);
    held_.clear();
    // Allows one switch only: failures of the replacement are no longer counted.
    fallback_ = nullptr;
    // The packets the failed decoder took, the key frame among them, go to the new one.
    for (AVPacket*& pkt : again) {
        if (avcodec_send_packet(avctx_, pkt) == AVERROR(EAGAIN) && !packet_pending_) {
            av_packet_move_ref(&pkt_, pkt);
            packet_pending_ = 1;
        }
        av_packet_free(&pkt);
    }
}

void TDecoder::SetFirstPicture(AVCodecContext* quick) {
    first_ = std::make_unique<TFirstPicture>(quick);
}

void TDecoder::start(std::unique_ptr<TPlayerThread> AThread, TFrameQueue* fq) {
    FThread = std::move(AThread);
    FFrameQueue = fq;
    queue_->Start();
}

void TDecoder::StartThread() {
    if (FThread) {
        FThread->Start();
    }
}

void TDecoder::abort(TFrameQueue* fq) {
    if (fq) {
        fq->signal();
    }
    if (FThread) {
        RemoveThreadLogger(FThread->ThreadID());
        FThread->WaitFor();
        FThread.reset();
    }
    // Comes after the join, when the decoder's thread can no longer be taking packets.
    queue_->Flush();
}

void TDecoder::ReleasePacket(AVPacket* pkt) const {
    if (!queue_->IsMarker(*pkt)) {
        av_packet_unref(pkt);
    }
}

bool TDecoder::FetchPacket(AVPacket* pkt) {
    for (;;) {
        if (queue_->NbPackets() == 0 && empty_queue_cond_) {
            empty_queue_cond_->notify_one();
        }
        // The parked packet still goes with the pkt_serial of its own Get. If it was taken under
        // serial 3 and a flush has since raised the queue to 4, the test below drops it.
        if (packet_pending_) {
            av_packet_move_ref(pkt, &pkt_);
            packet_pending_ = 0;
        } else if (queue_->Get(pkt, 1, &pkt_serial) < 0) {
            return false;
        }
        if (queue_->Serial() == pkt_serial) {
            return true;
        }
        ReleasePacket(pkt);  // from before the latest flush
    }
}

void TDecoder::ReceiveSoundTimestamps(AVFrame* frame) {
    // Sound times are counted in samples. At 48000 Hz, a pts of 500 in units of 1/1000 becomes
    // 24000; with 1024 samples in the frame, next_pts is 25024, which a following frame without a
    // time stamp receives.
    const AVRational tb{1, frame->sample_rate};
    if (frame->pts != AV_NOPTS_VALUE) {
        frame->pts = av_rescale_q(frame->pts, avctx_->pkt_timebase, tb);
    } else if (next_pts != AV_NOPTS_VALUE) {
        frame->pts = av_rescale_q(next_pts, next_pts_tb, tb);
    }
    if (frame->pts != AV_NOPTS_VALUE) {
        next_pts = frame->pts + frame->nb_samples;
        next_pts_tb = tb;
    }
}

int TDecoder::DecodeSubtitle(AVSubtitle* sub, AVPacket* pkt) {
    // Noted now, because the move below blanks the packet.
    const bool hasPayload = pkt->data != nullptr;
    int got = 0;
    if (avcodec_decode_subtitle2(avctx_, sub, &got, pkt) < 0) {
        return AVERROR(EAGAIN);
    }
    if (got && !hasPayload) {
        // The end-of-input drain may hold more: feed the empty packet again.
        av_packet_move_ref(&pkt_, pkt);
        packet_pending_ = 1;
    }
    if (got) {
        return 0;
    }
    return hasPayload ? AVERROR(EAGAIN) : AVERROR_EOF;
}

void TDecoder::SendPacket(AVPacket* pkt) {
    // Copied before the send, which may count a failure and switch: the replacement then gets this
    // packet too.
    if (fallback_ && pkt->data) {
        if (held_.size() >= kMaxHeldPackets) {
            DisarmFallback();  // it takes packets without failing: it is no failing decoder
        } else if (AVPacket* copy = av_packet_clone(pkt)) {
            held_.push_back(copy);
        }
    }
    const int ret = avcodec_send_packet(avctx_, pkt);
    if (ret == AVERROR(EAGAIN)) {
        // The move leaves pkt blank, so the caller's unref afterwards does not touch the parked
        // reference.
        av_packet_move_ref(&pkt_, pkt);
        packet_pending_ = 1;
    } else if (ret < 0 && ret != AVERROR_EOF) {
        CountFailure();
    }
}

int TDecoder::decode_frame(AVFrame* frame, AVSubtitle* sub) {
    const AVMediaType type = avctx_->codec_type;
    int ret = AVERROR(EAGAIN);
    for (;;) {
        // When the serials differ, the codec's remaining frames predate a flush and are not
        // collected. pkt_serial starts at -1, so the first call goes straight to fetching.
        if (queue_->Serial() == pkt_serial) {
            do {
                if (queue_->AbortRequest()) {
                    return -1;
                }
                if (type == AVMEDIA_TYPE_VIDEO) {
                    ret = avcodec_receive_frame(avctx_, frame);
                    if (ret >= 0) {
                        // Inside a do-while, continue jumps to the condition; ret is not EAGAIN
                        // here, so the loop receives again.
                        if (first_ && first_->Repeats(frame)) {
                            av_frame_unref(frame);
                            continue;  // given out already: the next one
                        }
                        frame->pts = frame->best_effort_timestamp;
                    }
                } else if (type == AVMEDIA_TYPE_AUDIO) {
                    ret = avcodec_receive_frame(avctx_, frame);
                    if (ret >= 0) {
                        ReceiveSoundTimestamps(frame);
                    }
                }
                if (ret == AVERROR_EOF) {
                    // Records which serial was drained. The flush is needed because a codec that
                    // has reported its end takes no more packets until it is flushed.
                    finished = pkt_serial;
                    avcodec_flush_buffers(avctx_);
                    return 0;
                }
                if (ret >= 0) {
                    if (fallback_) {
                        DisarmFallback();  // it works
                    }
                    return 1;
                }
                if (ret != AVERROR(EAGAIN)) {
                    CountFailure();
                    if (fell_back_) {
                        ret = AVERROR(EAGAIN);  // the new decoder has the packets: fetch more
                    }
                }
            } while (ret != AVERROR(EAGAIN));
        } else if (type == AVMEDIA_TYPE_SUBTITLE && ret != AVERROR(EAGAIN)) {
            // A subtitle (or the drain's end) of a serial that has been flushed meanwhile.
            if (ret == 0) {
                avsubtitle_free(sub);
            }
            ret = AVERROR(EAGAIN);
        }

        AVPacket pkt = BlankPacket();
        if (!FetchPacket(&pkt)) {
            return -1;
        }
        if (HasPayloadOf(pkt, queue_->EofPkt())) {
            // Never sent to the codec; only sound and video report the end.
            if (type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO) {
                FPlayer->NotifyPlaybackFinished();
            }
            continue;
        }
        // Start queues this marker, so it also precedes the very first packet and sets next_pts
        // from start_pts. Resetting finished to 0 matches no running serial, as the first Start
        // already counts to 1.
        if (HasPayloadOf(pkt, queue_->FlushPkt())) {
            avcodec_flush_buffers(avctx_);
            if (first_) first_->Arm();
            finished = 0;
            next_pts = start_pts;
            next_pts_tb = start_pts_tb;
            continue;
        }
        if (type == AVMEDIA_TYPE_SUBTITLE) {
            // The result is judged at the top of the loop: 0 makes the call return 1, AVERROR_EOF
            // marks the serial finished, and EAGAIN leads to the next packet.
            ret = DecodeSubtitle(sub, &pkt);
        } else if (first_ && first_->Armed() && pkt.data && !fallback_) {
            // Decode disarms the helper whether or not it succeeds, so the packet parked below
            // reaches SendPacket when it is fetched again, unless a flush has made it stale.
            const bool got = first_->Decode(&pkt, frame);
            // The frame-threaded decoder is given the packet at the next call, once this picture
            // is on its way: meanwhile its threads would only take the cores from this one.
            av_packet_move_ref(&pkt_, &pkt);
            packet_pending_ = 1;
            if (got) {
                return 1;
            }
            continue;
        } else {
            SendPacket(&pkt);
        }
        av_packet_unref(&pkt);
    }
}
