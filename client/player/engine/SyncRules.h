#pragma once
// The pure rules of picture pacing and sound synchronisation: no clocks, no threads, no devices.

#include "client/player/FFmpeg.h"

namespace syncrules {

constexpr double kSyncThresholdMin = 0.04;
constexpr double kSyncThresholdMax = 0.1;
constexpr double kFrameDuplicationThreshold = 0.1;
constexpr double kNoSyncThreshold = 10.0;
constexpr double kMaxFrameDuration = 10.0;
constexpr double kExternalClockSpeedMin = 0.900;
constexpr double kExternalClockSpeedMax = 1.010;
constexpr double kExternalClockSpeedStep = 0.001;
constexpr int kExternalClockMinFrames = 2;
constexpr int kExternalClockMaxFrames = 10;
constexpr int kAudioDiffAvgCount = 20;
constexpr int kSampleCorrectionPercentMax = 10;
constexpr double kRefreshPeriodVideo = 0.005;
constexpr double kRefreshPeriodSoundOnly = 0.020;

// How long a picture stays due: the distance to the next picture of the same serial, or the
// picture's own duration when that distance is unknown, not positive or implausibly long.
struct TPictureTiming {
    int serial;
    double pts;
    double duration;
};
double FrameDuration(const TPictureTiming& vp, const TPictureTiming& nextvp,
                     double max_frame_duration);

// The delay before the next picture, corrected towards the master clock. diff is the video clock
// minus the master clock (NaN when either is unknown).
double ComputeTargetDelay(double delay, double diff, bool videoIsMaster, double max_frame_duration);

// One packet queue as the external clock's speed control sees it.
struct TQueueFill {
    bool chosen;
    int packets;
};
// The external clock's next speed for a real-time input: slower while a queue runs dry, faster
// while one fills up, else a step back towards 1.0 (snapped to 1.0 within half a step). Returns
// the speed unchanged when nothing is to be done.
double NextExternalClockSpeed(double speed, TQueueFill video, TQueueFill sound);

// The running average of the sound-clock difference that drives the sample-count correction.
struct TAudioDiffAverage {
    double cum = 0;
    int count = 0;
    double coef = 0;       // exp(ln(0.01) / 20)
    double threshold = 0;  // seconds; below it no correction
    TAudioDiffAverage();
    void Reset() {
        cum = 0;
        count = 0;
    }
    // The sample count wanted for a frame of n samples when the sound clock differs from the
    // master by diff seconds (NaN when unknown) at the given source rate. With sound as the
    // master it is always n.
    int Wanted(int n, double diff, int frequency, bool soundIsMaster);
};

// True when two sound formats differ; mono planar and mono packed count as the same.
bool CompareAudioFormats(AVSampleFormat fmt1, int channels1, AVSampleFormat fmt2, int channels2);
// The layout when its order is known and it has exactly that many channels; else an empty
// (unspecified, zero-channel) layout. The result must be released with av_channel_layout_uninit.
AVChannelLayout GetValidChannelLayout(const AVChannelLayout& layout, int channels);

// Frame durations a stamp may jump forward before it counts as a new time line (in a format whose
// stamps may jump).
inline constexpr double kJumpFrames = 10;
// The stamps of one stream started a new time line between two frames of the same serial: a step
// back, or (where the format allows jumps) a step forward of more than kJumpFrames frames of the
// given duration. Unknown stamps (NaN) start none.
bool StampsRestarted(double previous, double next, double frameDuration, bool jumpsAllowed);

// Bytes of the device's hardware buffer at the rate: 2 channels × 2 bytes × the smallest power
// of two not below (rate div 1000) × 46.
int AudioHWBufSize(int rate);
// SDL_mixer's volume (0 … 128) for a volume of 0.0 … 1.0: × 128, halves rounded to even.
int MixerVolume(double volume);

}  // namespace syncrules
