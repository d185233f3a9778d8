/*
 * Works out how long pictures stay up, how fast the external clock runs and how many samples a
 * sound frame should yield, from values the caller passes in. TAudioDiffAverage alone keeps state
 * between calls: Wanted adds one difference per frame, and an unknown or huge difference empties
 * it. The other functions depend on their arguments and the header's constants.
 */
#include "client/player/engine/SyncRules.h"

#include <algorithm>
#include <cmath>

namespace syncrules {

double FrameDuration(const TPictureTiming& vp, const TPictureTiming& nextvp,
                     double max_frame_duration) {
    if (vp.serial != nextvp.serial) {
        return 0.0;
    }
    const double d = nextvp.pts - vp.pts;
    if (std::isnan(d) || d <= 0 || d > max_frame_duration) {
        return vp.duration;
    }
    return d;
}

double ComputeTargetDelay(double delay, double diff, bool videoIsMaster,
                          double max_frame_duration) {
    if (videoIsMaster) {
        return delay;
    }
    // The threshold follows the delay within 0.04 to 0.1 s. At delay 0.04, a diff of -0.03 changes
    // nothing, while -0.06 means a late picture and cuts the delay to 0.
    const double threshold = std::max(kSyncThresholdMin, std::min(kSyncThresholdMax, delay));
    if (!std::isnan(diff) && std::fabs(diff) < max_frame_duration) {
        if (diff <= -threshold) {
            delay = std::max(0.0, delay + diff);
        } else if (diff >= threshold && delay > kFrameDuplicationThreshold) {
            delay = delay + diff;
        } else if (diff >= threshold) {
            // A delay of up to 0.1 s is doubled rather than stretched by the whole difference:
            // 0.04 becomes 0.08.
            delay = 2 * delay;
        }
    }
    return delay;
}

namespace {
bool RunsDry(TQueueFill q) {
    return q.chosen && q.packets <= kExternalClockMinFrames;
}
bool FillsUp(TQueueFill q) {
    return q.chosen && q.packets > kExternalClockMaxFrames;
}
}  // namespace

double NextExternalClockSpeed(double speed, TQueueFill video, TQueueFill sound) {
    double next = speed;
    if (RunsDry(video) || RunsDry(sound)) {
        next = std::max(kExternalClockSpeedMin, speed - kExternalClockSpeedStep);
    } else if (FillsUp(video) || FillsUp(sound)) {
        next = std::min(kExternalClockSpeedMax, speed + kExternalClockSpeedStep);
    } else if (std::fabs(1.0 - speed) <= kExternalClockSpeedStep / 2) {
        next = 1.0;
    } else {
        // The quotient is the sign of the way back to 1.0; the branch above has taken speeds near
        // 1.0, so the divisor is not zero.
        next = speed + kExternalClockSpeedStep * (1.0 - speed) / std::fabs(1.0 - speed);
    }
    // Sums of 0.001 steps miss 1.0 by rounding; without the snap the speed swings round it.
    if (std::fabs(next - 1.0) < kExternalClockSpeedStep / 2) {
        next = 1.0;
    }
    return next;
}

TAudioDiffAverage::TAudioDiffAverage() : coef(std::exp(std::log(0.01) / kAudioDiffAvgCount)) {}

int TAudioDiffAverage::Wanted(int n, double diff, int frequency, bool soundIsMaster) {
    if (soundIsMaster) {
        return n;
    }
    if (std::isnan(diff) || std::fabs(diff) >= kNoSyncThreshold) {
        Reset();
        return n;
    }
    // Each older difference weighs coef times less, so one from 20 calls back counts for 1 %.
    // Multiplying by 1 - coef turns the sum into an average.
    cum = diff + coef * cum;
    if (count < kAudioDiffAvgCount) {
        ++count;
        return n;
    }
    const double avg = cum * (1.0 - coef);
    if (std::fabs(avg) < threshold) {
        return n;
    }
    // The average decides whether to correct, the latest diff by how much. With n = 1024, diff =
    // 0.01 and 48000 Hz, 1504 is wanted and clamped to 1126.
    const int wanted = n + static_cast<int>(diff * frequency);
    const int lowest = n * (100 - kSampleCorrectionPercentMax) / 100;
    const int highest = n * (100 + kSampleCorrectionPercentMax) / 100;
    return std::clamp(wanted, lowest, highest);
}

bool CompareAudioFormats(AVSampleFormat fmt1, int channels1, AVSampleFormat fmt2, int channels2) {
    if (channels1 == 1 && channels2 == 1) {
        return av_get_packed_sample_fmt(fmt1) != av_get_packed_sample_fmt(fmt2);
    }
    return channels1 != channels2 || fmt1 != fmt2;
}

AVChannelLayout GetValidChannelLayout(const AVChannelLayout& layout, int channels) {
    AVChannelLayout result{};
    if (layout.order != AV_CHANNEL_ORDER_UNSPEC && layout.nb_channels == channels &&
        av_channel_layout_copy(&result, &layout) == 0) {
        return result;
    }
    av_channel_layout_uninit(&result);
    return AVChannelLayout{};
}

int AudioHWBufSize(int rate) {
    int n = 1;
    // At 44100 Hz the bound is 44 × 46 = 2024, so n stops at 2048 and the result is 8192 bytes.
    while (n < (rate / 1000) * 46) {
        n *= 2;
    }
    return 2 * 2 * n;
}

int MixerVolume(double volume) {
    return static_cast<int>(std::nearbyint(std::clamp(volume, 0.0, 1.0) * 128.0));
}

bool StampsRestarted(double previous, double next, double frameDuration, bool jumpsAllowed) {
    if (std::isnan(previous) || std::isnan(next)) {
        return false;
    }
    const double step = next - previous;
    if (step < 0) {
        return true;
    }
    // At 0.04 s a frame, a forward step has to exceed 0.4 s; without a positive frame duration no
    // forward step counts.
    return jumpsAllowed && frameDuration > 0 && step > kJumpFrames * frameDuration;
}

}  // namespace syncrules
