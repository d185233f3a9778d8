#include "client/player/decoding/FirstPicture.h"

TFirstPicture::TFirstPicture(AVCodecContext* quick) : quick_(quick) {}

TFirstPicture::~TFirstPicture() {
    avcodec_free_context(&quick_);
}

void TFirstPicture::Arm() {
    armed_ = quick_ != nullptr;
    watching_ = false;
}

bool TFirstPicture::Decode(const AVPacket* pkt, AVFrame* frame) {
    armed_ = false;
    if (!quick_ || !pkt->data || !(pkt->flags & AV_PKT_FLAG_KEY)) return false;
    avcodec_flush_buffers(quick_);  // drained by its last use
    if (avcodec_send_packet(quick_, pkt) < 0) return false;
    // Drained at once: the picture comes out without waiting for the reordering delay.
    avcodec_send_packet(quick_, nullptr);
    if (avcodec_receive_frame(quick_, frame) < 0) return false;
    if (frame->best_effort_timestamp == AV_NOPTS_VALUE) {
        // Without a time stamp its repeat could not be told: the other decoder gives it.
        av_frame_unref(frame);
        return false;
    }
    frame->pts = frame->best_effort_timestamp;
    shown_pts_ = frame->pts;
    watching_ = true;
    return true;
}

bool TFirstPicture::Repeats(const AVFrame* frame) {
    if (!watching_) return false;
    const std::int64_t pts = frame->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE || pts > shown_pts_) {
        watching_ = false;
        return false;
    }
    if (pts == shown_pts_) watching_ = false;
    return true;
}
