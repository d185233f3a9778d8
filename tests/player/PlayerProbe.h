#pragma once
// The tests' and benchmarks' one way into the player's engine: the state they look at, and the
// few pieces they run or set up by hand, that the player's interface does not show. Each entry
// says what it reaches; nothing of the player's own code goes through here.

#include "client/player/engine/AVPlayer.h"

extern "C" {
#include <libavutil/time.h>
}

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>

struct TAVPlayerProbe {
    // ---- clocks and pacing ----
    static const TClock& VideoClock(const TAVPlayer& p) { return p.vidclk; }
    static const TClock& SoundClock(const TAVPlayer& p) { return p.audclk; }
    static const TClock& ExternalClock(const TAVPlayer& p) { return p.extclk; }
    static int MasterSyncType(const TAVPlayer& p) { return p.GetMasterSyncType(); }
    static double MasterClock(const TAVPlayer& p) { return p.GetMasterClock(); }
    static constexpr int kSyncVideo = TAVPlayer::kSyncVideo;
    static constexpr int kSyncExternal = TAVPlayer::kSyncExternal;
    // Pacing passes of the refresh thread since the player was made.
    static long RefreshPasses(const TAVPlayer& p) { return p.FRefreshPasses; }
    // Display passes since the open (what FPS counts).
    static int DisplayPasses(const TAVPlayer& p) { return p.FFrameNumber; }

    // ---- the end ----
    // A decoder took the end marker (not yet reported).
    static bool EndDecoded(const TAVPlayer& p) { return p.FPlaybackFinished; }
    static bool PicturesDrained(const TAVPlayer& p) { return p.FVideoDrained; }
    static bool SoundDrained(const TAVPlayer& p) { return p.FSoundDrained; }

    // ---- the timers' ticks, run at once ----
    static void StateTimerTick(TAVPlayer& p) { p.StateTimerTick(); }
    static void KeepAwakeTimerTick(TAVPlayer& p) { p.KeepAwakeTimerTick(); }

    // ---- requests the engine has not carried out yet ----
    static int Step(const TAVPlayer& p) { return p.FStep; }
    static std::function<void()>& StepEndHook(TAVPlayer& p) { return p.FStepEndHook; }
    static std::function<void()>& StreamOpenedHook(TAVPlayer& p) { return p.FStreamOpenedHook; }
    static bool SeekPending(const TAVPlayer& p) { return p.FSeekReq; }
    // The pending seek's target and step (microseconds).
    static std::pair<std::int64_t, std::int64_t> PendingSeek(TAVPlayer& p) {
        std::lock_guard lock(p.FSeekMutex);
        return {p.FSeekPos, p.FSeekRel};
    }
    static void StreamSeek(TAVPlayer& p, std::int64_t pos, std::int64_t rel) {
        p.StreamSeek(pos, rel);
    }
    static bool VideoSwitchPending(const TAVPlayer& p) { return p.FVideoStreamChanged; }
    static bool SoundSwitchPending(const TAVPlayer& p) { return p.FAudioStreamChanged; }
    static bool SubtitleSwitchPending(const TAVPlayer& p) { return p.FSubtitleStreamChanged; }

    // ---- streams, input, queues ----
    static bool VideoSelected(const TAVPlayer& p) { return p.VideoSelected(); }
    static bool AudioSelected(const TAVPlayer& p) { return p.AudioSelected(); }
    static AVRational VideoTimeBase(const TAVPlayer& p) { return p.FVideoStream->time_base; }
    static bool HasSoundCodec(const TAVPlayer& p) { return p.FAudioCodecCtx != nullptr; }
    static const TInputStream& HardwareState(const TAVPlayer& p) { return p.FInputStream; }
    // Monotonic microseconds when the current packet read began, 0 outside reads.
    static std::int64_t ReadStartedAt(const TAVPlayer& p) { return p.FReadTime; }
    // The stream type's packet queue, null when none.
    static const TAVPacketQueue* Queue(const TAVPlayer& p, AVMediaType type) {
        switch (type) {
            case AVMEDIA_TYPE_VIDEO:
                return p.FVideoQ.get();
            case AVMEDIA_TYPE_AUDIO:
                return p.FAudioQ.get();
            case AVMEDIA_TYPE_SUBTITLE:
                return p.FSubtitleQ.get();
            default:
                return nullptr;
        }
    }
    // What of a movie the player still holds, empty when everything is released.
    static std::string HeldParts(const TAVPlayer& p) {
        std::string held;
        const auto add = [&held](bool still, const char* what) {
            if (still) held += held.empty() ? what : std::string(", ") + what;
        };
        {
            std::lock_guard lock(p.FInputMutex);
            add(p.FIc != nullptr, "input");
        }
        add(p.auddec != nullptr, "sound decoder");
        add(p.viddec != nullptr, "video decoder");
        add(p.FAudioQ != nullptr, "sound queue");
        add(p.pictq != nullptr, "picture queue");
        add(p.mix_movie_channel != -1, "mixer channel");
        return held;
    }

    // ---- views ----
    static int ViewEntries(const TAVPlayer& p) { return static_cast<int>(p.Views().size()); }
    static int ViewEntriesOf(const TAVPlayer& p, const IAVView* view) {
        int n = 0;
        for (const IAVView* v : p.Views()) n += v == view;
        return n;
    }

    // ---- the sound path ----
    static int MixerChannel(const TAVPlayer& p) { return p.mix_movie_channel; }
    static const Mix_Chunk* MixerChunk(const TAVPlayer& p) { return p.chunk_movie; }
    static auto MixerEffect() { return &TAVPlayer::MixerEffect; }
    static int DeviceBufferBytes(const TAVPlayer& p) { return p.FAudioHWBufSize; }
    static double SoundDiffThreshold(const TAVPlayer& p) { return p.audio_diff_threshold; }
    static const TAudioParams& SoundTarget(const TAVPlayer& p) { return p.audio_tgt; }
    // A sound path set up by hand, with no movie open: its queues, formats and one decode.
    static std::unique_ptr<TAVPacketQueue>& SoundQueue(TAVPlayer& p) { return p.FAudioQ; }
    static std::unique_ptr<TFrameQueue>& SoundFrames(TAVPlayer& p) { return p.sampq; }
    static AVPacket* FlushPacket(TAVPlayer& p) { return p.FFlushPkt; }
    static AVPacket* EofPacket(TAVPlayer& p) { return p.FEofPkt; }
    static TAudioParams& SoundTarget(TAVPlayer& p) { return p.audio_tgt; }
    static TAudioParams& SoundSource(TAVPlayer& p) { return p.audio_src; }
    static int DecodeSound(TAVPlayer& p) { return p.AudioDecodeFrame(); }
    static const std::uint8_t* SoundBuffer(const TAVPlayer& p) { return p.FAudioBuf; }
    static SwrContext*& Resampler(TAVPlayer& p) { return p.FSwrCtx; }

    // What the player's threads stand at, for a failure's message.
    static std::string EngineState(TAVPlayer& p) {
        int inputError = 0;
        {
            std::lock_guard lock(p.FInputMutex);
            inputError = p.FIc && p.FIc->pb ? p.FIc->pb->error : 0;
        }
        std::ostringstream text;
        text << "seek pending " << p.FSeekReq.load() << ", paused " << p.FPaused.load()
             << " (read thread saw " << p.FLastPaused << "), reading for "
             << (p.FReadTime.load() ? (av_gettime_relative() - p.FReadTime.load()) / 1000 : 0)
             << " ms, input error " << inputError << ", packets video "
             << (p.FVideoQ ? p.FVideoQ->NbPackets() : -1) << " audio "
             << (p.FAudioQ ? p.FAudioQ->NbPackets() : -1) << ", clocks audio "
             << p.audclk.GetClock() << " video " << p.vidclk.GetClock() << " master "
             << p.GetMasterClock();
        return text.str();
    }
};
