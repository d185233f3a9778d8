// The controls of an open movie: position, pause, step, stream and program choice. Each records a
// request or flips state on the caller's thread; the read thread carries out seeks and switches.
#include "client/player/engine/AVPlayer.h"
#include "client/player/engine/SeekRules.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

bool ValidIndex(int index, int count) {
    return index >= 0 && index < count;
}

// A stream setter's check: a change needs a current stream of the type and a valid new one.
bool SwitchAllowed(int current, int value, int count) {
    return value == current || (ValidIndex(current, count) && ValidIndex(value, count));
}

int PositionIn(const std::vector<int>& list, int streamNumber) {
    const auto it = std::find(list.begin(), list.end(), streamNumber);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

}  // namespace

std::int64_t TAVPlayer::InputStartTime(bool* open) const {
    std::lock_guard lock(FInputMutex);
    if (open) {
        *open = FIc != nullptr;
    }
    return FIc ? FIc->start_time : AV_NOPTS_VALUE;
}

double TAVPlayer::Position() {
    if (FFinishReported) {
        // The end stands where it was played; a clock without sound or pictures would run on.
        return FEndPosition;
    }
    const std::int64_t inputStart = InputStartTime(nullptr);
    // The time played, not the stamps: after a restart or a jump of the stamps it goes on from
    // where the last time line ended.
    double clock = GetMasterPlayed();
    double held = FHeldPosition;
    if (!std::isnan(held)) {
        // Held until the seek has landed and the master clock runs again at the new place: paused,
        // stepping or before the first picture there, the clock tells nothing of the new place.
        if (FHeldLanded && !FPaused && FStep == 0 && !std::isnan(clock)) {
            FHeldPosition.compare_exchange_strong(held, std::numeric_limits<double>::quiet_NaN());
        } else {
            clock = held;
        }
    }
    return seekrules::PlayPosition(clock, seekrules::PlayStart(FStartTime, inputStart), FDuration);
}

void TAVPlayer::SetPosition(double x) {
    bool open = false;
    const std::int64_t inputStart = InputStartTime(&open);
    if (!open) {
        return;
    }
    const seekrules::TSeekRequest request =
        seekrules::SeekRequestFor(x, Position(), FStartTime, inputStart);
    StreamSeek(request.target, request.rel);
}

void TAVPlayer::StreamSeek(std::int64_t pos, std::int64_t rel) {
    {
        std::lock_guard lock(FSeekMutex);
        if (FSeekReq) {
            return;
        }
        FSeekPos = pos;
        FSeekRel = rel;
        FHeldLanded = false;
        FSeekVideoSerial = -1;
        FHeldPosition = static_cast<double>(pos) / 1000000.0;
        FSeekReq = true;
    }
    if (continue_read_thread) {
        continue_read_thread->notify_one();
    }
}

void TAVPlayer::TogglePause() {
    std::lock_guard lock(FPauseMutex);
    const bool resuming = FPaused;
    const double now = PlayerNow();
    if (resuming) {
        // The shown picture's due time moves by the pause's length. The video clock's last update
        // is no measure of it: pauses in quick succession with no picture shown in between would
        // each add the time played before them too, and the pictures fall ever further behind.
        frame_timer = frame_timer + (now - FPausedAt);
    } else {
        FPausedAt = now;
    }
    // Each clock is re-based in the state it is leaving: a pause holds the reading it had, and
    // playing on goes on from the reading it held. Re-based after resuming, a clock would jump
    // by the pause's length (from its update before the pause); the sound clock would do so until
    // the mixer sets it again, the video clock until the next picture.
    vidclk.Rebase();
    audclk.Rebase();
    extclk.Rebase();
    const bool paused = !resuming;
    FPaused = paused;
    audclk.SetPaused(paused);
    vidclk.SetPaused(paused);
    extclk.SetPaused(paused);
}

void TAVPlayer::Pause() {
    std::lock_guard lock(FPauseMutex);
    if (!FPaused) {
        TogglePause();
    }
    FStep = 0;
}

void TAVPlayer::Play() {
    std::lock_guard lock(FPauseMutex);
    if (FPaused) {
        TogglePause();
    }
    FStep = 0;
}

void TAVPlayer::StepForward() {
    std::lock_guard lock(FPauseMutex);
    if (FPaused) {
        TogglePause();
    }
    int bits = 0;
    if (VideoSelected()) {
        bits |= kStepVideo;
    }
    if (AudioSelected()) {
        bits |= kStepSound;
    }
    FStep |= bits;
}

void TAVPlayer::EndStepIfDone(TStepKind kind) {
    // Decided and done under the pause lock: a Pause or Play in between cancels the step, and
    // this then neither ends it nor resumes what the user paused.
    std::lock_guard lock(FPauseMutex);
    if (FPaused) {
        return;
    }
    if (StepDone(kind)) {
        if (FStepEndHook) {
            FStepEndHook();
        }
        TogglePause();
    }
}

bool TAVPlayer::StepDone(TStepKind kind) {
    const bool video = VideoSelected();
    const bool sound = AudioSelected();
    int step = FStep.load();
    for (;;) {
        if (step == 0) {
            return false;
        }
        int next = step;
        if (kind == skPictureShown && video) {
            next &= kStepVideo;
        }
        if (kind == skSoundFrameTaken && sound) {
            next &= kStepSound;
        }
        if (!sound) {
            next &= kStepSound;
        }
        // Without video no picture ever ends the step: one sound frame does.
        if (kind == skSoundFrameTaken && !video) {
            next = 0;
        }
        if (FStep.compare_exchange_weak(step, next)) {
            return next == 0;
        }
    }
}

void TAVPlayer::SetVideoStreamIndex(int v) {
    if (v == FVideoStreamIndex) {
        return;
    }
    if (!SwitchAllowed(FVideoStreamIndex, v, VideoStreamCount())) {
        throw std::runtime_error("Invalid Video Stream Index");
    }
    FSavedPosition = Position();
    FVideoStreamIndex = v;
    FVideoStreamChanged = true;
}

void TAVPlayer::SetAudioStreamIndex(int v) {
    if (v == FAudioStreamIndex) {
        return;
    }
    if (!SwitchAllowed(FAudioStreamIndex, v, AudioStreamCount())) {
        throw std::runtime_error("Invalid Audio Stream Index");
    }
    FAudioStreamIndex = v;
    FAudioStreamChanged = true;
}

void TAVPlayer::SetSubtitleStreamIndex(int v) {
    if (v == FSubtitleStreamIndex) {
        return;
    }
    // The read thread's switch needs an open subtitle component and a valid new index.
    if (!SwitchAllowed(FSubtitleStreamIndex, v, SubtitleStreamCount())) {
        throw std::runtime_error("Invalid Subtitle Stream Index");
    }
    FSubtitleStreamIndex = v;
    FSubtitleStreamChanged = true;
}

void TAVPlayer::SetProgramIndex(int Value) {
    std::vector<int> numbers;
    {
        std::lock_guard lock(FInputMutex);
        if (!FIc) {
            return;
        }
        if (!ValidIndex(Value, static_cast<int>(FIc->nb_programs))) {
            throw std::runtime_error("Invalid Program Index");
        }
        const AVProgram* program = FIc->programs[Value];
        numbers.assign(program->stream_index, program->stream_index + program->nb_stream_indexes);
    }
    std::vector<int> videoList, soundList, subtitleList;
    {
        std::lock_guard lock(FStreamListMutex);
        videoList = FVideoIdxList;
        soundList = FAudioIdxList;
        subtitleList = FSubtitleIdxList;
    }
    int video = -1;
    int sound = -1;
    int subtitle = -1;
    for (const int number : numbers) {
        if (const int v = PositionIn(videoList, number); v >= 0) {
            video = v;
        }
        if (const int a = PositionIn(soundList, number); a >= 0) {
            sound = a;
        }
        if (const int s = PositionIn(subtitleList, number); s >= 0) {
            subtitle = s;
        }
    }
    // All three are checked before any changes, so a refused program leaves the player as it was.
    if (!SwitchAllowed(FAudioStreamIndex, sound, AudioStreamCount())) {
        throw std::runtime_error("Invalid Audio Stream Index");
    }
    if (!SwitchAllowed(FVideoStreamIndex, video, VideoStreamCount())) {
        throw std::runtime_error("Invalid Video Stream Index");
    }
    // A program without subtitles keeps the current subtitle stream.
    const bool subtitleChange =
        subtitle >= 0 && SwitchAllowed(FSubtitleStreamIndex, subtitle, SubtitleStreamCount());
    SetAudioStreamIndex(sound);
    SetVideoStreamIndex(video);
    if (subtitleChange) {
        SetSubtitleStreamIndex(subtitle);
    }
}
