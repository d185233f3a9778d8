// The threads of an open movie: read, video, sound, subtitle, refresh and open.
#include "client/player/engine/AVPlayerThreads.h"

#include "client/player/engine/ReadRules.h"
#include "client/player/engine/SyncRules.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/avstring.h>
#include <libavutil/time.h>
}

#include <SDL/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <thread>

namespace {

constexpr auto kShortWait = std::chrono::milliseconds(10);
// Seconds a pause of a live input lasts before the input is told of it.
constexpr double kInputPauseDelay = 1.0;

void Sleep(std::chrono::milliseconds ms) {
    std::this_thread::sleep_for(ms);
}

TQueueGateState GateState(const TAVPacketQueue* q, bool selected) {
    TQueueGateState s;
    s.selected = selected && q;
    if (q) {
        s.aborted = q->AbortRequest();
        s.nbPackets = q->NbPackets();
        s.size = q->Size();
    }
    return s;
}

bool IsAttachedPicture(const AVStream* st) {
    return st && (st->disposition & AV_DISPOSITION_ATTACHED_PIC);
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    return av_strncasecmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

}  // namespace

// ---- base ----

TAVThread::TAVThread(TAVPlayer* Player) : FPlayer(Player) {}

TAVThread::~TAVThread() = default;

void TAVThread::CreateThread() {
    FThread = std::make_unique<TPlayerThread>([this] { Execute(); });
}

// ---- open thread ----

void TAVOpenThread::Execute() {
    FPlayer->DoOpenMovie();
}

// ---- refresh thread ----

// Sleeps until the next picture is due rather than polling: most passes would find nothing to do.
// A picture that arrives while none waited, or after a seek, ends the sleep (QueuePicture).
void TAVRefreshThread::Execute() {
    TAVPlayer& p = *FPlayer;
    while (!p.FAbortRequest) {
        const bool soundOnly = p.FAudioStreamIndex >= 0 && p.FVideoStreamIndex < 0;
        double wait =
            soundOnly ? syncrules::kRefreshPeriodSoundOnly : syncrules::kRefreshPeriodVideo;
        if (!p.FRefresh && !p.FPaused) {
            std::lock_guard pass(p.FRefreshPassMutex);
            p.FRefresh = true;
            const double next = p.VideoRefresh();
            ++p.FRefreshPasses;
            p.FRefresh = false;
            if (!soundOnly) wait = next;
        }
        if (p.FAbortRequest) break;
        p.FRefreshWake.Wait(wait);
    }
}

// ---- read thread ----

void TAVReadThread::QueueEofMarker() {
    TAVPlayer& p = *FPlayer;
    switch (EofMarkerQueue(p.VideoSelected(), p.AudioSelected(), FLastPktType)) {
        case TMarkerQueue::Video:
            p.FVideoQ->Put(p.FEofPkt);
            break;
        case TMarkerQueue::Audio:
            p.FAudioQ->Put(p.FEofPkt);
            break;
        case TMarkerQueue::None:
            break;
    }
    FLastPktType = 0;
}

bool TAVReadThread::SeekStep(bool& eof) {
    TAVPlayer& p = *FPlayer;
    const TSeekPosition mode = p.FSeekPositionMode == spForwardRequest    ? TSeekPosition::Forward
                               : p.FSeekPositionMode == spBackwardRequest ? TSeekPosition::Backward
                                                                          : TSeekPosition::Default;
    std::int64_t seekPos = 0;
    std::int64_t seekRel = 0;
    {
        std::lock_guard lock(p.FSeekMutex);
        seekPos = p.FSeekPos;
        seekRel = p.FSeekRel;
    }
    if (StartsWithNoCase(p.FMovie, "rtmp") && seekPos > 0) {
        seekPos = std::max<std::int64_t>(0, seekPos - rtmp_picture_lead);  // a seek to 0 stays
    }
    const TSeekBounds b = ComputeSeekBounds(seekPos, seekRel, p.FIc->duration, mode);
    const int flags = p.FSeekMode == smAnyFrame ? AVSEEK_FLAG_ANY : 0;
    // A live input has nowhere to seek to, and asking it can break it: a live RTMP stream's
    // server never answers, and the connection drops every packet while it waits for the answer.
    const int ret = p.FInfinite ? AVERROR(ENOSYS)
                                : avformat_seek_file(p.FIc, -1, b.min, b.target, b.max, flags);
    if (ret >= 0) {
        range_end_marker_queued = false;
        input_failed = false;
        last_seek = b;
        last_seek_flags = flags;
        seek_unanswered = StartsWithNoCase(p.FMovie, "rtmp");
        // The player's own flush marker: only that pointer raises the queue's serial.
        if (p.AudioStreamNumber() >= 0) {
            p.FAudioQ->Flush();
            p.FAudioQ->Put(p.FFlushPkt);
        }
        if (p.SubtitleStreamNumber() >= 0) {
            p.FSubtitleQ->Flush();
            p.FSubtitleQ->Put(p.FFlushPkt);
        }
        if (p.VideoStreamNumber() >= 0) {
            p.FVideoQ->Flush();
            p.FVideoQ->Put(p.FFlushPkt);
            // The pictures of before the seek are dropped at the next pass, freeing their slots for
            // the first picture after it: that pass must not wait until the old one was due.
            p.FRefreshWake.Notify();
        }
        p.extclk.SetClock(b.target / 1000000.0, 0, 0.0);
        // The end is played and reported again from the new place.
        p.FVideoDrained = false;
        p.FSoundDrained = false;
        p.FPlaybackFinished = false;
        p.FFinishReported = false;
        if (p.VideoStreamNumber() >= 0) {
            p.FSeekVideoSerial = p.FVideoQ->Serial();
        } else {
            p.FHeldLanded = true;  // no picture to wait for: the sound clock tells
        }
    } else {
        p.FHeldPosition = std::numeric_limits<double>::quiet_NaN();
    }
    {
        std::lock_guard lock(p.FSeekMutex);
        p.FSeekReq = false;
    }
    p.queue_attachments_req = true;
    eof = false;
    if (p.FPaused) {
        p.StepForward();
    }
    return ret >= 0;
}

// An RTMP server sends a file ahead of its playing and ends it with a stop notice. When that
// notice was still unread at a seek, it is read right after it and ends the stream before the
// server's answer to the seek: the seek is sent once more, and its answer is read.
bool TAVReadThread::ResendSeek() {
    TAVPlayer& p = *FPlayer;
    seek_unanswered = false;
    return avformat_seek_file(p.FIc, -1, last_seek.min, last_seek.target, last_seek.max,
                              last_seek_flags) >= 0;
}

// A live input hears of a pause once it has lasted: a live server told of pauses in quick
// succession may send no pictures at all (after each play it waits for the next key frame, and a
// rhythm of pauses can miss every one), while a short pause only costs what the queues hold
// meanwhile. Any other input hears of it at once: an on-demand RTMP server told of a pause only
// after a seek made during it ended the stream at the next seek.
bool TAVReadThread::InputPauseDue() const {
    const TAVPlayer& p = *FPlayer;
    return p.FPaused && (!p.FInfinite || PlayerNow() - p.FPausedAt >= kInputPauseDelay);
}

// The input is told of the pause state; one that took a pause request is read again only after
// the play request.
void TAVReadThread::PassPauseToInput() {
    TAVPlayer& p = *FPlayer;
    if (p.FLastPaused) {
        p.FReadPauseReturn = av_read_pause(p.FIc);
        input_paused = p.FReadPauseReturn >= 0;
    } else {
        av_read_play(p.FIc);
        input_paused = false;
    }
}

void TAVReadThread::QueueAttachedPicture() {
    TAVPlayer& p = *FPlayer;
    if (p.FVideoStream && IsAttachedPicture(p.FVideoStream)) {
        AVPacket copy = BlankPacket();
        if (av_packet_ref(&copy, &p.FVideoStream->attached_pic) < 0) {
            throw std::runtime_error("Failed to copy attached picture");
        }
        p.FVideoQ->Put(&copy);
        p.FVideoQ->put_nullpacket(p.FVideoStream->index);
    }
    p.queue_attachments_req = false;
}

bool TAVReadThread::GateOpen() const {
    const TAVPlayer& p = *FPlayer;
    return ReadGateOpen(infinite_buffer >= 1, GateState(p.FAudioQ.get(), p.AudioSelected()),
                        GateState(p.FVideoQ.get(), p.VideoSelected()),
                        IsAttachedPicture(p.FVideoStream),
                        GateState(p.FSubtitleQ.get(), p.SubtitleSelected()));
}

namespace {

// A step of a stream switch that throws counts as a failed open: the stream is dropped and
// playback goes on with the others. The reason goes to the log.
template <class F>
bool SwitchStep(TAVPlayer& p, F&& step) {
    try {
        return step();
    } catch (const std::exception& e) {
        p.LogMessage(AV_LOG_ERROR, e.what());
    } catch (...) {
        p.LogMessage(AV_LOG_ERROR, "stream switch failed");
    }
    return false;
}

// The shared sound output is paused while a player replaces its sound stream, and resumed
// whatever happens meanwhile.
class TSoundOutputPause {
public:
    TSoundOutputPause() { SDL_PauseAudio(1); }
    ~TSoundOutputPause() { SDL_PauseAudio(0); }
    TSoundOutputPause(const TSoundOutputPause&) = delete;
    TSoundOutputPause& operator=(const TSoundOutputPause&) = delete;
};

}  // namespace

// The stream's packet queue is replaced by a new, aborted one; the frame queue and the clock
// follow it. The old queue stays alive until the movie closes: a reader may still look at it.
void TAVReadThread::ReplaceQueue(TAVPlayer& p, std::unique_ptr<TAVPacketQueue>& q, TFrameQueue* fq,
                                 TClock* clock) {
    auto fresh = std::make_unique<TAVPacketQueue>(p.FFlushPkt, p.FEofPkt);
    if (q) {
        fresh->ContinueSerialsOf(*q);
    }
    if (fq) {
        fq->SetPacketQueue(fresh.get());
    }
    if (clock) {
        clock->SetQueue(fresh.get());
    }
    p.FRetiredQueues.push_back(std::move(q));
    q = std::move(fresh);
}

void TAVReadThread::SwitchVideo() {
    TAVPlayer& p = *FPlayer;
    const int chosen = p.FVideoStreamIndex;
    p.FVideoQ->Abort();
    SwitchStep(p, [&] {
        p.CloseVideoComponent();
        return true;
    });
    ReplaceQueue(p, p.FVideoQ, p.pictq.get(), &p.vidclk);
    p.FVideoStreamIndex = chosen;
    if (SwitchStep(p, [&] { return p.OpenVideoComponent(); })) {
        p.SetPosition(p.FSavedPosition);
        p.viddec->StartThread();
    } else {
        SwitchStep(p, [&] {
            p.CloseVideoComponent();
            return true;
        });
        p.DropStreamAt(p.FVideoIdxList, chosen);
        p.FVideoStreamIndex = -1;
    }
    p.FVideoStreamChanged = false;
    p.FillMetadatas();
}

void TAVReadThread::SwitchAudio() {
    TAVPlayer& p = *FPlayer;
    {
        // The output plays again before the switch is reported done: whoever sees it done must
        // find the sound output playing.
        const TSoundOutputPause paused;
        ReplaceAudioStream();
    }
    p.FAudioStreamChanged = false;
    p.FillMetadatas();
}

void TAVReadThread::ReplaceAudioStream() {
    TAVPlayer& p = *FPlayer;
    // Under the mixer's lock: a callback still running ends first, and the ones after it see the
    // pending switch and give silence, so nothing reads the buffers being replaced.
    p.SilenceAudioBufferRest();
    const int chosen = p.FAudioStreamIndex;
    p.FAudioQ->Abort();
    SwitchStep(p, [&] {
        p.CloseAudioComponent();
        return true;
    });
    // The buffer may point into a frame of the closed decoder: the next callback starts afresh.
    p.ForgetAudioBuffer();
    // Frames the old track decoded are never played; the new queue's serials differ from theirs
    // too.
    if (p.sampq) {
        p.sampq->flush();
    }
    ReplaceQueue(p, p.FAudioQ, p.sampq.get(), &p.audclk);
    p.FAudioStreamIndex = chosen;
    if (SwitchStep(p, [&] { return p.OpenAudioComponent(); })) {
        p.auddec->StartThread();
    } else {
        SwitchStep(p, [&] {
            p.CloseAudioComponent();
            return true;
        });
        p.DropStreamAt(p.FAudioIdxList, chosen);
        p.FAudioStreamIndex = -1;
    }
}

void TAVReadThread::SwitchSubtitle() {
    TAVPlayer& p = *FPlayer;
    const int chosen = p.FSubtitleStreamIndex;
    p.FSubtitleQ->Abort();
    SwitchStep(p, [&] {
        p.CloseSubtitleComponent();
        return true;
    });
    ReplaceQueue(p, p.FSubtitleQ, p.subpq.get(), nullptr);
    p.FSubtitleStreamIndex = chosen;
    if (SwitchStep(p, [&] { return p.OpenSubtitleComponent(); })) {
        p.subdec->StartThread();
    } else {
        SwitchStep(p, [&] {
            p.CloseSubtitleComponent();
            return true;
        });
        p.DropStreamAt(p.FSubtitleIdxList, chosen);
        p.FSubtitleStreamIndex = -1;
    }
    p.FSubtitleStreamChanged = false;
    p.FillMetadatas();
}

void TAVReadThread::RoutePacket(AVPacket* pkt) {
    TAVPlayer& p = *FPlayer;
    const AVStream* st = p.FIc->streams[pkt->stream_index];
    const bool inRange = PacketInPlayRange(pkt->pts, pkt->dts, st->start_time, st->time_base,
                                           p.FStartTime, p.FEndTime, p.FDuration);
    if (!inRange && last_pkt_in_range) {
        QueueEofMarker();
        range_end_marker_queued = true;
    }
    last_pkt_in_range = inRange;
    if (pkt->stream_index == p.VideoStreamNumber() && pkt->pts != AV_NOPTS_VALUE &&
        pkt->dts != AV_NOPTS_VALUE && pkt->pts > pkt->dts) {
        rtmp_picture_lead = std::max(
            rtmp_picture_lead, av_rescale_q(pkt->pts - pkt->dts, st->time_base, AV_TIME_BASE_Q));
    }
    // A stream whose decoder has ended takes no packets: they would pile up unread.
    if (inRange && pkt->stream_index == p.AudioStreamNumber() && p.AudioSelected() &&
        !p.FDisableAudio) {
        p.FAudioQ->Put(pkt);
        FLastPktType = 1;
    } else if (inRange && pkt->stream_index == p.VideoStreamNumber() && p.VideoSelected() &&
               !IsAttachedPicture(p.FVideoStream) && !p.FDisableVideo) {
        p.FVideoQ->Put(pkt);
        FLastPktType = 2;
    } else if (inRange && pkt->stream_index == p.SubtitleStreamNumber() && p.SubtitleSelected() &&
               !p.FDisableSubtitle) {
        p.FSubtitleQ->Put(pkt);
    } else {
        av_packet_unref(pkt);
    }
}

void TAVReadThread::Execute() {
    TAVPlayer& p = *FPlayer;
    std::mutex wait_mutex;
    const auto waitBriefly = [&] {
        std::unique_lock lock(wait_mutex);
        p.continue_read_thread->wait_for(lock, kShortWait);
    };
    bool eof = false;
    for (TDecoder* d : {p.viddec.get(), p.auddec.get(), p.subdec.get()}) {
        if (d) {
            d->StartThread();
        }
    }
    if (infinite_buffer < 0 && p.FIsRealTime) {
        infinite_buffer = 1;
    }
    AVFormatContext* ic = p.FIc;
    AVPacket pkt = BlankPacket();
    while (!p.FAbortRequest) {
        if (const bool pause = InputPauseDue(); pause != p.FLastPaused) {
            p.FLastPaused = pause;
            PassPauseToInput();
        }
        if (p.FPaused && p.FLastPaused &&
            ReadHeldWhilePaused(ic->iformat->name, ic->pb && StartsWithNoCase(p.FMovie, "mmsh:"),
                                input_paused)) {
            if (p.FSeekReq) {
                SeekStep(eof);
            } else {
                waitBriefly();
            }
            continue;
        }
        if (p.FSeekReq) {
            // A seek made while paused steps on, and that play request goes out before the next
            // read: a paused source sends nothing.
            SeekStep(eof);
            continue;
        }
        if (p.queue_attachments_req) {
            QueueAttachedPicture();
        }
        if (!GateOpen()) {
            waitBriefly();
            continue;
        }
        if (p.FVideoStreamChanged || p.FAudioStreamChanged || p.FSubtitleStreamChanged) {
            std::lock_guard noPass(p.FRefreshPassMutex);
            if (p.FVideoStreamChanged) {
                SwitchVideo();
            }
            if (p.FAudioStreamChanged) {
                SwitchAudio();
            }
            if (p.FSubtitleStreamChanged) {
                SwitchSubtitle();
            }
        }

        if (input_failed) {
            // Nothing more comes from a failed input: the decoders drain what they hold.
            QueueDrainPackets();
            continue;
        }
        p.FReadTime = av_gettime_relative();
        const int ret = av_read_frame(ic, &pkt);
        p.FReadTime = 0;
        const bool ended = ret == AVERROR_EOF || (ret < 0 && ic->pb && avio_feof(ic->pb));
        if (ended && seek_unanswered && ResendSeek()) {
            continue;
        }
        if (ret < 0) {
            // An input that fails (a server that closes the connection, a read cut by the
            // time-out) has ended as much as one that reached its end: it is not read again.
            input_failed = ic->pb && ic->pb->error;
            if ((ended || input_failed) && !eof) {
                eof = true;
                // After the play range's own marker a second one would finish playback twice.
                if (!range_end_marker_queued) {
                    QueueEofMarker();
                }
            }
            if (eof) {
                QueueDrainPackets();
            } else {
                waitBriefly();
            }
            continue;
        }
        eof = false;
        seek_unanswered = false;
        RoutePacket(&pkt);
    }
    av_packet_unref(&pkt);
}

// At the end of the input an empty packet on every pass keeps the decoders draining.
void TAVReadThread::QueueDrainPackets() {
    TAVPlayer& p = *FPlayer;
    if (p.VideoSelected()) p.FVideoQ->put_nullpacket(p.VideoStreamNumber());
    if (p.AudioSelected()) p.FAudioQ->put_nullpacket(p.AudioStreamNumber());
    if (p.SubtitleSelected()) p.FSubtitleQ->put_nullpacket(p.SubtitleStreamNumber());
    Sleep(kShortWait);
}

// ---- video thread ----

void RunVideoThread(TAVPlayer* Player) {
    TAVPlayer& p = *Player;
    AVFrame* frame = av_frame_alloc();
    if (!frame) {
        return;
    }
    AVRational frame_rate = av_guess_frame_rate(p.FIc, p.FVideoStream, nullptr);
    int last_w = 0;
    int last_h = 0;
    int last_format = -2;
    try {
        while (!p.FAbortRequest) {
            const int got = p.GetVideoFrame(frame);
            if (got < 0) {
                break;
            }
            if (got == 0) {
                continue;
            }
            if (frame->width != last_w || frame->height != last_h || frame->format != last_format) {
                p.ConfigureVideoFilters(frame);
                last_w = frame->width;
                last_h = frame->height;
                last_format = frame->format;
                frame_rate = av_buffersink_get_frame_rate(p.filt_out);
            }
            frame->sample_aspect_ratio = av_guess_sample_aspect_ratio(p.FIc, p.FVideoStream, frame);
            if (p.FVideoFiltersChanged) {
                p.ResetVideoFilters();
                p.ConfigureVideoFilters(frame);
                p.FVideoFiltersChanged = false;
                frame_rate = av_buffersink_get_frame_rate(p.filt_out);
            }
            if (p.ConversionTargetChanged()) {
                // The views paint at another size: the queued pictures stay, the next ones are
                // converted to the new size.
                p.BuildVideoFilters(frame);
                frame_rate = av_buffersink_get_frame_rate(p.filt_out);
            }
            if (av_buffersrc_add_frame(p.filt_src, frame) < 0) {
                break;
            }
            bool queued = true;
            for (;;) {
                // The graph converts a picture when it is taken from the sink: taken only once a
                // slot is free, a full queue holds back a decoded picture rather than a converted
                // one (in RGB mode more than twice its size).
                if (!p.pictq->peek_writable()) {
                    queued = false;
                    break;
                }
                p.frame_last_returned_time = av_gettime_relative() / 1000000.0;
                const int ret = av_buffersink_get_frame_flags(p.filt_out, frame, 0);
                if (ret < 0) {
                    if (ret == AVERROR_EOF) {
                        p.viddec->finished = p.viddec->pkt_serial;
                    }
                    break;
                }
                if (!p.FitPicture(frame)) {
                    continue;  // out of memory: this picture is not shown
                }
                p.frame_last_filter_delay =
                    av_gettime_relative() / 1000000.0 - p.frame_last_returned_time;
                if (std::fabs(p.frame_last_filter_delay) > 1.0) {
                    p.frame_last_filter_delay = 0;
                }
                const double duration = frame_rate.num && frame_rate.den
                                            ? av_q2d(AVRational{frame_rate.den, frame_rate.num})
                                            : 0.0;
                const AVRational tb = av_buffersink_get_time_base(p.filt_out);
                const double pts = frame->pts == AV_NOPTS_VALUE ? NAN : frame->pts * av_q2d(tb);
                queued =
                    p.QueuePicture(frame, pts, duration, frame->pkt_pos, p.viddec->pkt_serial) >= 0;
                av_frame_unref(frame);
                if (!queued || p.FVideoQ->Serial() != p.viddec->pkt_serial) {
                    break;
                }
            }
            if (!queued) {
                break;
            }
        }
    } catch (...) {
        av_frame_free(&frame);
        throw;
    }
    av_frame_free(&frame);
}

// ---- sound thread ----

void RunAudioThread(TAVPlayer* Player) {
    TAVPlayer& p = *Player;
    AVFrame* frame = av_frame_alloc();
    if (!frame) {
        return;
    }
    AVChannelLayout dec_layout{};
    int ret = 0;
    try {
        do {
            const int got = p.auddec->decode_frame(frame, nullptr);
            if (got < 0) {
                break;
            }
            if (got == 0) {
                continue;
            }
            av_channel_layout_uninit(&dec_layout);
            dec_layout =
                TAVPlayer::GetValidChannelLayout(frame->ch_layout, frame->ch_layout.nb_channels);
            const bool reconfigure =
                TAVPlayer::CompareAudioFormats(p.audio_filter_src.fmt, p.audio_filter_src.channels,
                                               static_cast<AVSampleFormat>(frame->format),
                                               frame->ch_layout.nb_channels) ||
                av_channel_layout_compare(&p.audio_filter_src.channel_layout, &dec_layout) != 0 ||
                p.audio_filter_src.freq != frame->sample_rate || p.FAudioFiltersChanged;
            if (reconfigure) {
                if (p.FAudioFiltersChanged) {
                    p.sampq->flush();
                }
                p.audio_filter_src.fmt = static_cast<AVSampleFormat>(frame->format);
                p.audio_filter_src.channels = frame->ch_layout.nb_channels;
                av_channel_layout_uninit(&p.audio_filter_src.channel_layout);
                av_channel_layout_copy(&p.audio_filter_src.channel_layout, &dec_layout);
                p.audio_filter_src.freq = frame->sample_rate;
                p.FAudioFiltersChanged = false;
                if (p.ConfigureAudioFilters(true) < 0) {
                    break;
                }
            }
            if (av_buffersrc_add_frame(p.in_audio_filter, frame) < 0) {
                break;
            }
            bool stop = false;
            while ((ret = av_buffersink_get_frame_flags(p.out_audio_filter, frame, 0)) >= 0) {
                TVideoFrame* af = p.sampq->peek_writable();
                if (!af) {
                    stop = true;
                    break;
                }
                const AVRational tb = av_buffersink_get_time_base(p.out_audio_filter);
                af->pts = frame->pts == AV_NOPTS_VALUE ? NAN : frame->pts * av_q2d(tb);
                af->pos = frame->pkt_pos;
                af->serial = p.auddec->pkt_serial;
                af->duration = frame->sample_rate
                                   ? static_cast<double>(frame->nb_samples) / frame->sample_rate
                                   : 0.0;
                av_frame_unref(af->frame);
                av_frame_move_ref(af->frame, frame);
                p.sampq->push();
                if (p.FAudioQ->Serial() != p.auddec->pkt_serial) {
                    break;
                }
            }
            if (stop) {
                break;
            }
            if (ret == AVERROR_EOF) {
                p.auddec->finished = p.auddec->pkt_serial;
            }
        } while (ret >= 0 || ret == AVERROR(EAGAIN) || ret == AVERROR_EOF);
    } catch (...) {
        av_channel_layout_uninit(&dec_layout);
        av_frame_free(&frame);
        throw;
    }
    av_channel_layout_uninit(&dec_layout);
    av_frame_free(&frame);
}

// ---- subtitle thread ----

void RunSubtitleThread(TAVPlayer* Player) {
    TAVPlayer& p = *Player;
    for (;;) {
        TVideoFrame* sp = p.subpq->peek_writable();
        if (!sp) {
            return;
        }
        const int got = p.subdec->decode_frame(nullptr, &sp->sub);
        if (got < 0) {
            return;
        }
        if (got > 0) {
            sp->pts = sp->sub.pts != AV_NOPTS_VALUE ? sp->sub.pts / 1000000.0 : 0.0;
            sp->serial = p.subdec->pkt_serial;
            sp->width = p.subdec->avctx()->width;
            sp->height = p.subdec->avctx()->height;
            p.subpq->push();
        }
    }
}
