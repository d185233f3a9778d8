// The player's clocks and picture pacing: which clock leads, when the next picture is due, which
// late pictures are dropped.
#include "client/player/engine/AVPlayer.h"
#include "client/player/engine/SyncRules.h"

#include <algorithm>
extern "C" {
#include <libavutil/hwcontext.h>
}

#include <cmath>
#include <limits>

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The longest sleep before a due picture: a long-lasting picture still lets the pass look again
// at the pause, step and clock state now and then.
constexpr double kRefreshWaitMax = 0.1;
// A picture on a hardware surface is copied to system memory, where the filter graph takes it.
bool MoveToSystemMemory(AVFrame* frame) {
    AVFrame* copy = av_frame_alloc();
    if (!copy) {
        return false;
    }
    if (av_hwframe_transfer_data(copy, frame, 0) < 0 || av_frame_copy_props(copy, frame) < 0) {
        av_frame_free(&copy);
        return false;
    }
    av_frame_unref(frame);
    av_frame_move_ref(frame, copy);
    av_frame_free(&copy);
    return true;
}

}  // namespace

int TAVPlayer::GetMasterSyncType() const {
    switch (FClockType) {
        case clVideo:
            return VideoSelected() ? kSyncVideo : kSyncAudio;
        case clAudio:
            return AudioSelected() ? kSyncAudio : kSyncExternal;
        default:
            return kSyncExternal;
    }
}

const TClock& TAVPlayer::MasterClock() const {
    switch (GetMasterSyncType()) {
        case kSyncVideo:
            return vidclk;
        case kSyncAudio:
            return audclk;
        default:
            return extclk;
    }
}

double TAVPlayer::GetMasterClock() const {
    return MasterClock().GetClock();
}

double TAVPlayer::GetMasterPlayed() const {
    return MasterClock().GetPlayed();
}

void TAVPlayer::CheckExternalClockSpeed() {
    const TAVPacketQueue* videoQ = pictq ? pictq->PacketQueue() : nullptr;
    const TAVPacketQueue* soundQ = sampq ? sampq->PacketQueue() : nullptr;
    const syncrules::TQueueFill video{VideoSelected() && videoQ, videoQ ? videoQ->NbPackets() : 0};
    const syncrules::TQueueFill sound{AudioSelected() && soundQ, soundQ ? soundQ->NbPackets() : 0};
    const double speed = extclk.speed();
    const double next = syncrules::NextExternalClockSpeed(speed, video, sound);
    if (next != speed) {
        extclk.SetClockSpeed(next);
    }
}

double TAVPlayer::ComputeTargetDelay(double delay) const {
    const bool videoIsMaster = GetMasterSyncType() == kSyncVideo;
    const double diff = videoIsMaster ? kNaN : vidclk.GetClock() - GetMasterClock();
    return syncrules::ComputeTargetDelay(delay, diff, videoIsMaster, max_frame_duration);
}

double TAVPlayer::FrameDuration(const TVideoFrame* vp, const TVideoFrame* nextvp) const {
    return syncrules::FrameDuration({vp->serial, vp->pts, vp->duration},
                                    {nextvp->serial, nextvp->pts, nextvp->duration},
                                    max_frame_duration);
}

void TAVPlayer::UpdateVideoPts(double pts, std::int64_t /*pos*/, int serial, double duration) {
    if (serial == FSeekVideoSerial && !std::isnan(FHeldPosition)) {
        FHeldPosition = pts;
        FHeldLanded = true;
    }
    const TClock::Fields shown = vidclk.Read();
    const bool restarted = shown.serial == serial &&
                           syncrules::StampsRestarted(shown.pts, pts, duration, FStampsMayJump);
    if (shown.serial != serial) {
        FVideoLine = 0;  // a seek or a new input: the stamps are the time again
    } else if (restarted) {
        // The new line goes on from where the last picture's time ended.
        FVideoLine += shown.pts + duration - pts;
    }
    vidclk.SetClock(pts, serial, FVideoLine);
    if (restarted) {
        // A new time line (joined clips, a restarted live stream): the external clock goes on
        // from it, so that each part plays at its own pace.
        extclk.SetClock(pts, extclk.serial(), FVideoLine);
    } else {
        extclk.SyncClockToSlave(vidclk);
    }
}

int TAVPlayer::GetVideoFrame(AVFrame* frame) {
    const int got = viddec->decode_frame(frame, nullptr);
    if (got < 0) {
        return -1;
    }
    if (got == 0) {
        return 0;
    }
    FInputStream.hwaccel_retrieved_pix_fmt = static_cast<AVPixelFormat>(frame->format);
    FDecodedPixelFormat = static_cast<AVPixelFormat>(frame->format);
    if (frame->hw_frames_ctx && !MoveToSystemMemory(frame)) {
        av_frame_unref(frame);
        return 0;
    }
    if (FFrameDrop && frame->pts != AV_NOPTS_VALUE) {
        const double dpts = av_q2d(FVideoStream->time_base) * static_cast<double>(frame->pts);
        const double diff = dpts - GetMasterClock();
        // Only a picture after the one shown can be late: one before it starts a new time line.
        if (!std::isnan(diff) && std::fabs(diff) < syncrules::kNoSyncThreshold &&
            !(dpts < vidclk.pts()) && diff - frame_last_filter_delay < 0 &&
            viddec->pkt_serial == vidclk.serial() && viddec->queue()->NbPackets() > 0) {
            av_frame_unref(frame);
            return 0;
        }
    }
    return 1;
}

void TAVPlayer::DropExpiredSubtitles() {
    const TAVPacketQueue* subtitleQ = subpq->PacketQueue();
    while (subpq->nb_remaining() > 0) {
        const TVideoFrame* sp = subpq->peek();
        const TVideoFrame* sp2 = subpq->nb_remaining() > 1 ? subpq->peek_next() : nullptr;
        const double shownPts = vidclk.pts();
        const bool expired = sp->serial != subtitleQ->Serial() ||
                             shownPts > sp->pts + sp->sub.end_display_time / 1000.0 ||
                             (sp2 && shownPts > sp2->pts + sp2->sub.start_display_time / 1000.0);
        if (!expired) {
            return;
        }
        subpq->next();
    }
}

// A dropped picture becomes the queue's last one without ever being shown: it gives up its
// picture, or the display pass after it would show it (a picture of before a seek, or a late one).
void TAVPlayer::DropPicture(TVideoFrame* vp) {
    vp->bmp = nullptr;
    pictq->next();
}

double TAVPlayer::VideoRefresh() {
    // The external clock's speed follows the queues in small steps, one per pass: it keeps the
    // short period.
    const bool externalSpeed = !FPaused && GetMasterSyncType() == kSyncExternal && FIsRealTime;
    if (externalSpeed) {
        CheckExternalClockSpeed();
    }
    if (!VideoSelected() || !pictq) {
        if (AudioSelected()) {
            VideoDisplay();
        }
        return syncrules::kRefreshPeriodSoundOnly;
    }
    double remaining = syncrules::kRefreshPeriodVideo;
    const TAVPacketQueue* videoQ = pictq->PacketQueue();
    while (pictq->nb_remaining() > 0) {
        TVideoFrame* lastvp = pictq->peek_last();
        TVideoFrame* vp = pictq->peek();
        if (vp->serial != videoQ->Serial()) {
            DropPicture(vp);
            continue;
        }
        if (lastvp->serial != vp->serial) {
            frame_timer = PlayerNow();
        }
        if (FPaused) {
            break;
        }
        const double delay = ComputeTargetDelay(FrameDuration(lastvp, vp));
        const double time = PlayerNow();
        if (time < frame_timer + delay) {
            return externalSpeed ? remaining
                                 : std::min(frame_timer + delay - time, kRefreshWaitMax);
        }
        frame_timer = frame_timer + delay;
        if (delay > 0 && time - frame_timer > syncrules::kSyncThresholdMax) {
            frame_timer = time;
        }
        // The writer never touches a slot that is still readable, so vp holds still here.
        if (!std::isnan(vp->pts)) {
            UpdateVideoPts(vp->pts, vp->pos, vp->serial, vp->duration);
        }
        if (pictq->nb_remaining() > 1) {
            const TVideoFrame* nextvp = pictq->peek_next();
            if (!(FStep & kStepVideo) && FFrameDrop &&
                time > frame_timer + FrameDuration(vp, nextvp)) {
                DropPicture(vp);
                continue;
            }
        }
        if (SubtitleSelected() && subpq) {
            DropExpiredSubtitles();
        }
        pictq->next();
        if (FStep != 0 && !FPaused) {
            EndStepIfDone(skPictureShown);
        }
        break;
    }
    if (pictq->rindex_shown()) {
        VideoDisplay();
    }
    FRefreshIdle = pictq->nb_remaining() == 0;
    // The decoder gave its last picture of this serial and it has been shown.
    FVideoDrained = FRefreshIdle && viddec && viddec->finished == videoQ->Serial();
    // A pass right after a picture was shown would only find the next one not yet due.
    return NextPictureWait(externalSpeed, remaining);
}

double TAVPlayer::NextPictureWait(bool externalSpeed, double fallback) const {
    if (externalSpeed || FPaused || FStep != 0 || pictq->nb_remaining() == 0) return fallback;
    const TVideoFrame* lastvp = pictq->peek_last();
    const TVideoFrame* vp = pictq->peek();
    if (vp->serial != pictq->PacketQueue()->Serial() || lastvp->serial != vp->serial) return 0;
    const double due = frame_timer + ComputeTargetDelay(FrameDuration(lastvp, vp));
    return std::clamp(due - PlayerNow(), 0.0, kRefreshWaitMax);
}
