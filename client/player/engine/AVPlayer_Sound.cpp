// The player's sound path: a silent chunk loops on a mixer channel of its own, and the channel's
// effect replaces its bytes with the decoded, resampled sound on the mixer's thread.
#include "client/player/PlayerLocks.h"
#include "client/player/engine/AVPlayer.h"
#include "client/player/engine/SyncRules.h"
#include "client/player/sound/SoundDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

extern "C" {
#include <libavutil/time.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kSilenceBlock = 1024;
constexpr int kResamplerHeadroom = 256;

std::runtime_error SdlFailure(const char* what) {
    return std::runtime_error(std::string(what) + SDL_GetError());
}

}  // namespace

bool TAVPlayer::CompareAudioFormats(AVSampleFormat fmt1, int channel_count1, AVSampleFormat fmt2,
                                    int channel_count2) {
    return syncrules::CompareAudioFormats(fmt1, channel_count1, fmt2, channel_count2);
}

AVChannelLayout TAVPlayer::GetValidChannelLayout(const AVChannelLayout& layout, int channels) {
    return syncrules::GetValidChannelLayout(layout, channels);
}

void TAVPlayer::AudioOpen() {
    if (FAudioCodecCtx->sample_rate < 1 || FAudioCodecCtx->ch_layout.nb_channels < 1) {
        throw std::runtime_error("Invalid sample rate or channel count");
    }
    FAudioStream->discard = AVDISCARD_DEFAULT;
    audio_diff_avg_coef = std::exp(std::log(0.01) / syncrules::kAudioDiffAvgCount);
    std::memset(chunk_buffer, 0, sizeof chunk_buffer);

    // The output format is known before the channel starts: the effect reads it on the mixer
    // thread from its first call.
    const int rate = sounddevice::OpenSoundDevice();
    FAudioHWBufSize = syncrules::AudioHWBufSize(rate);
    audio_tgt.fmt = AV_SAMPLE_FMT_S16;
    audio_tgt.freq = rate;
    av_channel_layout_uninit(&audio_tgt.channel_layout);
    audio_tgt.channel_layout = AV_CHANNEL_LAYOUT_STEREO;
    audio_tgt.channels = audio_tgt.channel_layout.nb_channels;
    audio_tgt.frame_size =
        av_samples_get_buffer_size(nullptr, audio_tgt.channels, 1, audio_tgt.fmt, 1);
    audio_tgt.bytes_per_sec =
        av_samples_get_buffer_size(nullptr, audio_tgt.channels, rate, audio_tgt.fmt, 1);
    if (audio_tgt.bytes_per_sec <= 0 || audio_tgt.frame_size <= 0) {
        throw std::runtime_error("av_samples_get_buffer_size failed");
    }
    audio_diff_threshold = static_cast<double>(FAudioHWBufSize) / audio_tgt.bytes_per_sec;
    audio_diff_cum = 0;
    audio_diff_avg_count = 0;
    audio_clock = kNaN;
    audio_clock_serial = -1;
    OpenMixerChannel();
}

void TAVPlayer::OpenMixerChannel() {
    if (!FAudioStream) {
        return;
    }
    sounddevice::OpenSoundDevice();
    chunk_movie = Mix_QuickLoad_RAW(chunk_buffer, sizeof chunk_buffer);
    if (!chunk_movie) {
        throw SdlFailure("no chunk movie avaiable:");
    }
    mix_movie_channel = Mix_PlayChannelTimed(-1, chunk_movie, -1, -1);
    if (mix_movie_channel < 0) {
        mix_movie_channel = -1;
        Mix_FreeChunk(chunk_movie);
        chunk_movie = nullptr;
        throw std::runtime_error("no free channel available");
    }
    Mix_RegisterEffect(mix_movie_channel, MixerEffect, MixerEffectDone, this);
    sounddevice::CountChannelOpened();
}

void TAVPlayer::CloseMixerChannel() {
    // Mix_UnregisterEffect waits for the mixer thread, which holds MixerMutex inside the effect:
    // nothing here may hold that mutex.
    bool unregistered = true;
    std::string error;
    if (mix_movie_channel >= 0) {
        unregistered = Mix_UnregisterEffect(mix_movie_channel, MixerEffect) != 0;
        if (!unregistered) {
            error = SDL_GetError();
        }
        // Halting also drops every effect of the channel, so the effect never runs on a player
        // that is going away, even when the unregistering failed.
        Mix_HaltChannel(mix_movie_channel);
        mix_movie_channel = -1;
    }
    if (chunk_movie) {
        Mix_FreeChunk(chunk_movie);
        chunk_movie = nullptr;
    }
    swr_free(&FSwrCtx);
    if (!unregistered) {
        throw std::runtime_error("Can not unregister audio mixer:" + error);
    }
}

void TAVPlayer::MixerEffect(int /*chan*/, void* stream, int len, void* udata) {
    auto* player = static_cast<TAVPlayer*>(udata);
    std::lock_guard lock(MixerMutex());
    try {
        player->MixerAudioCallback(static_cast<std::uint8_t*>(stream), len);
    } catch (...) {
        // Nothing may unwind into the mixer library; a failing handler costs this piece only.
        std::memset(stream, 0, static_cast<std::size_t>(len));
    }
}

void TAVPlayer::MixerEffectDone(int /*chan*/, void* /*udata*/) {}

void TAVPlayer::SilenceAudioBufferRest() {
    std::lock_guard lock(MixerMutex());
    const int index = audio_buf_index;
    const int size = FAudioBufSize;
    if (FAudioBuf && FAudioBuf != FSilenceBuf && index < size) {
        std::memset(FAudioBuf + index, 0, static_cast<std::size_t>(size - index));
    }
}

void TAVPlayer::ForgetAudioBuffer() {
    std::lock_guard lock(MixerMutex());
    audio_buf_index = 0;
    FAudioBufSize = 0;
}

void TAVPlayer::MixerAudioCallback(std::uint8_t* stream, int len) {
    if (FAudioStreamChanged || FPaused) {
        std::memset(stream, 0, static_cast<std::size_t>(len));
        return;
    }
    FAudioCallbackTime = av_gettime_relative();
    const double volume = FVolume;
    const double callbackTime = static_cast<double>(FAudioCallbackTime) / 1000000.0;
    bool ranOut = false;
    while (len > 0) {
        if (audio_buf_index >= FAudioBufSize) {
            const int size = AudioDecodeFrame();
            if (size <= 0) {
                ranOut = true;
                FAudioBuf = FSilenceBuf;
                FAudioBufSize = audio_tgt.frame_size * (kSilenceBlock / audio_tgt.frame_size);
            } else {
                FAudioBufSize = size;
            }
            audio_buf_index = 0;
        }
        const int index = audio_buf_index;
        const int n = std::min(FAudioBufSize - index, len);
        if (n <= 0) {
            // A buffer position that no longer fits its buffer: start from a fresh piece.
            audio_buf_index = FAudioBufSize = 0;
            continue;
        }
        std::uint8_t* source = FAudioBuf + index;
        if (FAudioBuf != FSilenceBuf) {
            if (OnAudioBuffer && !FReleasePending) {
                OnAudioBuffer(this, source, n);
            }
            // Played once the device's buffers ahead of it are.
            FSoundTailAt = callbackTime + 2.0 * FAudioHWBufSize / audio_tgt.bytes_per_sec;
        }
        if (volume == 1.0) {
            std::memcpy(stream, source, static_cast<std::size_t>(n));
        } else {
            std::memset(stream, 0, static_cast<std::size_t>(n));
            SDL_MixAudio(stream, source, static_cast<Uint32>(n), syncrules::MixerVolume(volume));
        }
        audio_buf_index = index + n;
        stream += n;
        len -= n;
    }
    audio_write_buf_size = FAudioBufSize - audio_buf_index;
    // The decoder gave its last frame of this serial, it was taken, and the device played it.
    FSoundDrained = ranOut && auddec && sampq &&
                    auddec->finished == sampq->PacketQueue()->Serial() &&
                    PlayerNow() >= FSoundTailAt;
    if (!std::isnan(audio_clock)) {
        const double unplayed = 2.0 * FAudioHWBufSize + audio_write_buf_size;
        // The sound still unplayed in the buffers is told on the new line too: with its shift
        // it is the time played on the old one.
        audclk.SetClockAt(audio_clock - unplayed / audio_tgt.bytes_per_sec, audio_clock_serial,
                          static_cast<double>(FAudioCallbackTime) / 1000000.0, FSoundLine);
        if (FSoundRestarted && !VideoSelected()) {
            // A new time line in the sound, and no pictures to take it from.
            extclk.SetClock(audclk.GetClock(), extclk.serial(), FSoundLine);
        } else {
            extclk.SyncClockToSlave(audclk);
        }
        FSoundRestarted = false;
    }
}

int TAVPlayer::SynchronizeAudio(int nb_samples) {
    syncrules::TAudioDiffAverage average;
    average.cum = audio_diff_cum;
    average.count = audio_diff_avg_count;
    average.coef = audio_diff_avg_coef;
    average.threshold = audio_diff_threshold;
    const bool soundIsMaster = GetMasterSyncType() == kSyncAudio;
    const double diff = soundIsMaster ? kNaN : audclk.GetClock() - GetMasterClock();
    const int wanted = average.Wanted(nb_samples, diff, audio_src.freq, soundIsMaster);
    audio_diff_cum = average.cum;
    audio_diff_avg_count = average.count;
    return wanted;
}

int TAVPlayer::AudioDecodeFrame() {
    if (FPaused) {
        return -1;
    }
    TVideoFrame* af = nullptr;
    for (;;) {
        af = sampq->peek_readable(false);
        if (!af) {
            return -1;
        }
        sampq->next();  // the frame stays readable until the next one is taken
        if (FStep != 0 && !FPaused) {
            EndStepIfDone(skSoundFrameTaken);
        }
        if (af->serial == sampq->PacketQueue()->Serial()) {
            break;
        }
        if (FAbortRequest) {
            return -1;
        }
    }
    AVFrame* frame = af->frame;
    const auto format = static_cast<AVSampleFormat>(frame->format);
    const int channels = frame->ch_layout.nb_channels;
    const int data_size =
        av_samples_get_buffer_size(nullptr, channels, frame->nb_samples, format, 1);

    AVChannelLayout dec_layout = GetValidChannelLayout(frame->ch_layout, channels);
    if (dec_layout.nb_channels == 0) {
        av_channel_layout_default(&dec_layout, channels);
    }
    const int wanted = SynchronizeAudio(frame->nb_samples);

    // Without a resampler the frame's first plane is played as it is: only a frame already in the
    // output format may take that path (a planar frame's other planes are not in that plane).
    const bool asOutput = format == audio_tgt.fmt && frame->sample_rate == audio_tgt.freq &&
                          av_channel_layout_compare(&dec_layout, &audio_tgt.channel_layout) == 0;
    if (format != audio_src.fmt ||
        av_channel_layout_compare(&dec_layout, &audio_src.channel_layout) != 0 ||
        frame->sample_rate != audio_src.freq ||
        (!FSwrCtx && (wanted != frame->nb_samples || !asOutput))) {
        swr_free(&FSwrCtx);
        const int allocated =
            swr_alloc_set_opts2(&FSwrCtx, &audio_tgt.channel_layout, audio_tgt.fmt, audio_tgt.freq,
                                &dec_layout, format, frame->sample_rate, 0, nullptr);
        if (allocated < 0 || !FSwrCtx || swr_init(FSwrCtx) < 0) {
            swr_free(&FSwrCtx);
            av_channel_layout_uninit(&dec_layout);
            return -1;
        }
        av_channel_layout_uninit(&audio_src.channel_layout);
        av_channel_layout_copy(&audio_src.channel_layout, &dec_layout);
        audio_src.channels = channels;
        audio_src.freq = frame->sample_rate;
        audio_src.fmt = format;
    }
    av_channel_layout_uninit(&dec_layout);

    int size = 0;
    if (FSwrCtx) {
        const auto** in = const_cast<const std::uint8_t**>(frame->extended_data);
        const std::int64_t scaledWanted =
            static_cast<std::int64_t>(wanted) * audio_tgt.freq / frame->sample_rate;
        const int out_count = static_cast<int>(scaledWanted) + kResamplerHeadroom;
        const int out_size =
            av_samples_get_buffer_size(nullptr, audio_tgt.channels, out_count, audio_tgt.fmt, 0);
        if (out_size < 0) {
            return -1;
        }
        if (wanted != frame->nb_samples) {
            const std::int64_t delta = static_cast<std::int64_t>(wanted - frame->nb_samples) *
                                       audio_tgt.freq / frame->sample_rate;
            if (swr_set_compensation(FSwrCtx, static_cast<int>(delta),
                                     static_cast<int>(scaledWanted)) < 0) {
                return -1;
            }
        }
        av_fast_malloc(&FAudioBuf1, &audio_buf1_size, static_cast<std::size_t>(out_size));
        if (!FAudioBuf1) {
            return -1;
        }
        const int converted = swr_convert(FSwrCtx, &FAudioBuf1, out_count, in, frame->nb_samples);
        if (converted < 0) {
            return -1;
        }
        if (converted == out_count && swr_init(FSwrCtx) < 0) {
            swr_free(&FSwrCtx);
        }
        FAudioBuf = FAudioBuf1;
        size = converted * audio_tgt.channels * av_get_bytes_per_sample(audio_tgt.fmt);
    } else {
        FAudioBuf = frame->data[0];
        size = data_size;
    }
    const double frameSeconds = static_cast<double>(frame->nb_samples) / frame->sample_rate;
    if (af->serial != FLastSoundSerial) {
        FSoundLine = 0;  // a seek or a new input: the stamps are the time again
    } else if (syncrules::StampsRestarted(FLastSoundEnd, af->pts, frameSeconds, FStampsMayJump)) {
        FSoundRestarted = true;
        // The new line goes on from where the last frame ended.
        FSoundLine += FLastSoundEnd - af->pts;
    }
    audio_clock = std::isnan(af->pts) ? kNaN : af->pts + frameSeconds;
    audio_clock_serial = af->serial;
    FLastSoundEnd = audio_clock;
    FLastSoundSerial = af->serial;
    return size;
}
