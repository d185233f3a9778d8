// Opening a movie: the open procedure, the input and stream choice, the component opens, the
// interrupt callback and the metadata lines.
#include "client/player/engine/AVPlayer.h"

#include "client/player/PlayerLocks.h"
#include "client/player/engine/AVPlayerThreads.h"
#include "client/player/engine/CmdUtils.h"
#include "client/player/engine/OpenChoices.h"
#include "client/player/inputs/FifoInput.h"
#include "client/player/inputs/OwnInputs.h"
#include "client/player/sound/SoundDevice.h"

extern "C" {
#include <libavutil/avstring.h>
#include <libavutil/pixdesc.h>
#include <libavutil/time.h>
}

#include <cctype>
#include <limits>
#include <stdexcept>
#include <utility>

namespace {

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool Blank(const std::string& text) {
    return Trimmed(text).empty();
}

std::string Format1(const char* format, const std::string& arg) {
    const std::string f(format);
    const auto at = f.find("%s");
    return at == std::string::npos ? f : f.substr(0, at) + arg + f.substr(at + 2);
}

// Throws "Option %s not found!" when dict still holds an entry nobody took.
void RequireAllTaken(const AVDictionary* dict) {
    if (const AVDictionaryEntry* e = av_dict_get(dict, "", nullptr, AV_DICT_IGNORE_SUFFIX)) {
        throw std::runtime_error(Format1("Option %s not found!", e->key));
    }
}

// A decoder context for the stream's parameters.
AVCodecContext* NewCodecContext(const AVStream* st) {
    AVCodecContext* avctx = avcodec_alloc_context3(nullptr);
    if (!avctx) {
        throw std::bad_alloc();
    }
    if (avcodec_parameters_to_context(avctx, st->codecpar) < 0) {
        avcodec_free_context(&avctx);
        throw std::bad_alloc();
    }
    avctx->pkt_timebase = st->time_base;
    return avctx;
}

// The same for a picture stream of the input ic.
AVCodecContext* NewVideoCodecContext(const AVFormatContext* ic, const AVStream* st) {
    AVCodecContext* avctx = NewCodecContext(st);
    openchoices::PrepareVideoDecoder(avctx, openchoices::IsLive(ic));
    return avctx;
}

class TDictionary {
public:
    ~TDictionary() { av_dict_free(&dict); }
    AVDictionary* dict = nullptr;
};

const char* QsvDecoderName(AVCodecID id) {
    switch (id) {
        case AV_CODEC_ID_H264:
            return "h264_qsv";
        case AV_CODEC_ID_HEVC:
            return "hevc_qsv";
        case AV_CODEC_ID_VC1:
            return "vc1_qsv";
        case AV_CODEC_ID_MPEG2VIDEO:
            return "mpeg2_qsv";
        default:
            return nullptr;
    }
}

// Packets a hardware decoder may fail before the software one takes over.
constexpr int kHardwareFailuresAllowed = 3;

// The hardware surface format when the decoder offers it (its pictures are copied to system
// memory after decoding), else the first format in system memory.
AVPixelFormat HardwareFormat(AVCodecContext*, const AVPixelFormat* formats) {
    for (const AVPixelFormat* f = formats; *f != AV_PIX_FMT_NONE; ++f) {
        if (*f == AV_PIX_FMT_QSV) {
            return *f;
        }
    }
    for (const AVPixelFormat* f = formats; *f != AV_PIX_FMT_NONE; ++f) {
        const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(*f);
        if (desc && !(desc->flags & AV_PIX_FMT_FLAG_HWACCEL)) {
            return *f;
        }
    }
    return AV_PIX_FMT_NONE;
}

}  // namespace

// ---- the open procedure ----

void TAVPlayer::DoOpenMovie() {
    {
        // A failure of this open is reported with its own messages, not those of an earlier one.
        std::lock_guard lock(FLogMutex);
        FLastErrorMessage.clear();
    }
    try {
        {
            TScopedThreadLogger logger(this);
            FFormat = nullptr;
            const std::string format = Trimmed(FInputFormat);
            if (!format.empty()) {
                FFormat = FindOwnFormat(format);
                if (!FFormat) {
                    FFormat = av_find_input_format(format.c_str());
                }
            }
            if (!OpenStream()) {
                throw std::runtime_error("Failed to initialize Video!");
            }
            if (FStreamOpenedHook) {
                FStreamOpenedHook();
            }
            PlayerDispatcher().Synchronize([this] {
                if (FAbortRequest || !OnStart) {
                    return;
                }
                // A copy: the handler may free the player, which forgets its handlers.
                const TNotifyEvent handler = OnStart;
                ++FInHandler;
                try {
                    handler(this);
                } catch (...) {
                    --FInHandler;
                    ReleaseIfPending();
                    throw;
                }
                --FInHandler;
                ReleaseIfPending();
            });
        }
        if (FReleasePending) {
            return;  // freed by OnStart: released on the interface thread
        }
        if (FInitPaused) {
            StepForward();
        }
    } catch (const std::exception& e) {
        const std::string message = e.what();
        const bool block = FBlockOpen;
        // Nothing of the failed attempt stays behind: threads, mixer channel, input. The open's
        // own failure is the one reported.
        try {
            ReleaseMovie();
        } catch (const std::exception& release) {
            LogMessage(AV_LOG_WARNING, release.what());
        }
        FBlockOpen = true;
        if (block) {
            throw std::runtime_error("Failed to open the file:" + message + " " +
                                     LastErrorMessage());
        }
        {
            std::lock_guard lock(FLogMutex);
            FLastErrorMessage = Blank(message) ? "Failed to open the video" : message;
        }
        if (FCloseRequest) {
            return;  // the movie is being closed: nobody waits for this report
        }
        const std::string error = LastErrorMessage();
        // The handler may reopen, close or free the player: this thread touches nothing of the
        // player once it has run, and a close from inside it does not wait for this thread.
        const std::shared_ptr<THandlerDepth> depth = FInErrorHandler;
        PlayerDispatcher().Synchronize([this, &error, depth] {
            if (FCloseRequest || !OnConnectionError) {
                return;
            }
            const TAVErrorEvent handler = OnConnectionError;
            ++*depth;
            try {
                handler(this, error);
            } catch (...) {
                PlayerDispatcher().HandleException(std::current_exception());
            }
            --*depth;
        });
        return;
    }
    FBlockOpen = true;
}

bool TAVPlayer::OpenStream() {
    FVideoQ = std::make_unique<TAVPacketQueue>(FFlushPkt, FEofPkt);
    FAudioQ = std::make_unique<TAVPacketQueue>(FFlushPkt, FEofPkt);
    FSubtitleQ = std::make_unique<TAVPacketQueue>(FFlushPkt, FEofPkt);
    pictq = std::make_unique<TFrameQueue>(FVideoQ.get(), 4, 1);
    subpq = std::make_unique<TFrameQueue>(FSubtitleQ.get(), 16, 0);
    sampq = std::make_unique<TFrameQueue>(FAudioQ.get(), 9, 1);

    av_dict_free(&format_opts);
    for (const std::string& line : FOptions) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) {
            RouteOption(line, "");
        } else {
            RouteOption(line.substr(0, eq), line.substr(eq + 1));
        }
    }

    // The input is opened and probed as a local context and published in FIc only when it is
    // whole: the getters of other threads read FIc, and a failed open frees the context.
    struct TInputGuard {
        ~TInputGuard() { avformat_close_input(&ic); }
        AVFormatContext* ic = nullptr;
    } input;
    input.ic = avformat_alloc_context();
    if (!input.ic) {
        throw std::bad_alloc();
    }
    input.ic->interrupt_callback.callback = &TAVPlayer::DecodeInterruptCallback;
    input.ic->interrupt_callback.opaque = this;
    openchoices::PrepareInput(input.ic, FMovie);
    bool scanAllPmtsSet = false;
    if (!av_dict_get(format_opts, "scan_all_pmts", nullptr, AV_DICT_MATCH_CASE)) {
        av_dict_set(&format_opts, "scan_all_pmts", "1", AV_DICT_DONT_OVERWRITE);
        scanAllPmtsSet = true;
    }
    const char* addedOption = openchoices::AddInputOption(&format_opts, FMovie);

    // The open and the stream probing are bounded by Timeout like a packet read: a server that
    // accepts and never answers must not hold the caller for ever.
    FReadTime = av_gettime_relative();
    if (!OpenOwnProtocolInput(input.ic)) {
        FReadTime = 0;
        throw std::runtime_error(Format1("Can not open file %s with error!", FMovie));
    }
    const AVInputFormat* format = FFormat ? FFormat : openchoices::ImpliedFormat(FMovie);
    const int opened = avformat_open_input(&input.ic, FMovie.c_str(), format, &format_opts);
    if (opened != 0) {
        FReadTime = 0;
        throw std::runtime_error(Format1("Can not open file %s with error!", FMovie));
    }
    if (scanAllPmtsSet) {
        av_dict_set(&format_opts, "scan_all_pmts", nullptr, AV_DICT_MATCH_CASE);
    }
    if (addedOption) {
        av_dict_set(&format_opts, addedOption, nullptr, AV_DICT_MATCH_CASE);
    }
    if (const AVDictionaryEntry* e = av_dict_get(format_opts, "", nullptr, AV_DICT_IGNORE_SUFFIX)) {
        FReadTime = 0;
        throw std::runtime_error(Format1("Option %s not found!", e->key));
    }

    av_format_inject_global_side_data(input.ic);
    const unsigned orig_nb_streams = input.ic->nb_streams;
    AVDictionary** opts = SetupStreamInfoOptions(input.ic, codec_opts);
    const int info = avformat_find_stream_info(input.ic, opts);
    FReadTime = 0;
    if (opts) {
        for (unsigned i = 0; i < orig_nb_streams; ++i) {
            av_dict_free(&opts[i]);
        }
        av_freep(&opts);
    }
    if (info < 0) {
        return false;
    }
    {
        std::lock_guard lock(FInputMutex);
        FIc = std::exchange(input.ic, nullptr);
    }
    if (FIc->pb) {
        FIc->pb->eof_reached = 0;
    }
    max_frame_duration = 10.0;
    FStampsMayJump = FIc->iformat && (FIc->iformat->flags & AVFMT_TS_DISCONT);
    FLastSoundEnd = std::numeric_limits<double>::quiet_NaN();
    FLastSoundSerial = -1;
    FSoundRestarted = false;
    FSoundLine = 0;
    FVideoLine = 0;
    if (FStartTime != AV_NOPTS_VALUE) {
        std::int64_t timestamp = FStartTime;
        if (FIc->start_time != AV_NOPTS_VALUE) {
            timestamp += FIc->start_time;
        }
        avformat_seek_file(FIc, -1, INT64_MIN, timestamp, INT64_MAX, 0);
    }
    FIsRealTime = IsRealTime(FIc);
    FEof = false;
    continue_read_thread = std::make_unique<std::condition_variable>();

    int video = -1;
    int audio = -1;
    int subtitle = -1;
    if (!FDisableVideo) {
        video = av_find_best_stream(FIc, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    }
    if (!FDisableAudio) {
        audio = av_find_best_stream(FIc, AVMEDIA_TYPE_AUDIO, -1, video, nullptr, 0);
    }
    if (!FDisableVideo && !FDisableSubtitle) {
        subtitle = av_find_best_stream(FIc, AVMEDIA_TYPE_SUBTITLE, -1, audio >= 0 ? audio : video,
                                       nullptr, 0);
    }
    FVideoStreamIndex = FAudioStreamIndex = FSubtitleStreamIndex = -1;
    std::unique_lock lists(FStreamListMutex);
    for (unsigned i = 0; i < FIc->nb_streams; ++i) {
        AVStream* st = FIc->streams[i];
        const int number = static_cast<int>(i);
        switch (st->codecpar->codec_type) {
            case AVMEDIA_TYPE_VIDEO:
                if (!FDisableVideo) {
                    FVideoPropList.push_back(std::make_unique<TAVStreamProperties>(st));
                    FVideoIdxList.push_back(number);
                    if (number == video)
                        FVideoStreamIndex = static_cast<int>(FVideoIdxList.size()) - 1;
                }
                break;
            case AVMEDIA_TYPE_AUDIO:
                if (!FDisableAudio) {
                    FAudioPropList.push_back(std::make_unique<TAVStreamProperties>(st));
                    FAudioIdxList.push_back(number);
                    if (number == audio)
                        FAudioStreamIndex = static_cast<int>(FAudioIdxList.size()) - 1;
                }
                break;
            case AVMEDIA_TYPE_SUBTITLE:
                FSubtitlePropList.push_back(std::make_unique<TAVStreamProperties>(st));
                FSubtitleIdxList.push_back(number);
                if (number == subtitle)
                    FSubtitleStreamIndex = static_cast<int>(FSubtitleIdxList.size()) - 1;
                break;
            default:
                break;
        }
    }
    lists.unlock();
    if (video < 0 && audio < 0) {
        throw std::runtime_error("Could not open codecs");
    }

    if (FVideoStreamIndex < 0) {
        FVideoStreamIndex = -1;
        FSubtitleStreamIndex = -1;
    } else if (const int chosen = FVideoStreamIndex; !OpenVideoComponent()) {
        DropStreamAt(FVideoIdxList, chosen);
        FVideoStreamIndex = -1;
        FVideoStream = nullptr;
        FVideoFrameRate = 0;
    }
    // A failed component open may already have cleared the index: the entry is the chosen one.
    if (const int chosen = FAudioStreamIndex; chosen >= 0 && !OpenAudioComponentOrGoSilent()) {
        DropStreamAt(FAudioIdxList, chosen);
        FAudioStreamIndex = -1;
        FAudioStream = nullptr;
    }
    if (const int chosen = FSubtitleStreamIndex; chosen >= 0 && !OpenSubtitleComponent()) {
        DropStreamAt(FSubtitleIdxList, chosen);
        FSubtitleStreamIndex = -1;
        FSubtitleStream = nullptr;
    }

    FillMetadatas();
    SynchronizeGuarded([this] { NotifyCoverSize(); });

    vidclk.InitClock(FVideoQ.get());
    audclk.InitClock(FAudioQ.get());
    extclk.InitClock(nullptr);
    audio_clock_serial = -1;

    // The play range before the threads start: the read thread reads it.
    // A live RTMP stream (FLV) reports a duration of 0, or the one its publisher announced:
    // that is no duration either.
    const bool noDuration = openchoices::IsLive(FIc);
    const std::int64_t start = FStartTime == AV_NOPTS_VALUE ? 0 : FStartTime;
    const std::int64_t end = FEndTime != AV_NOPTS_VALUE ? FEndTime
                             : noDuration               ? AV_NOPTS_VALUE
                                                        : FIc->duration;
    FInfinite = noDuration;
    // In floating point: the no-time-stamp value minus a start would overflow.
    FDuration = (static_cast<double>(end) - static_cast<double>(start)) / 1000000.0;

    // A movie opened paused is paused before its threads run: none may show a picture or take
    // sound before the pause (the opening thread may be slow to come back from here). The clocks
    // are initialised by now, which the pause re-bases.
    if (FInitPaused) {
        Pause();
    }

    FRefreshThread = std::make_unique<TAVRefreshThread>(this);
    SetThreadLogger(FRefreshThread->ThreadID(), this);
    FReadThread = std::make_unique<TAVReadThread>(this);
    SetThreadLogger(FReadThread->ThreadID(), this);
    UpdatePlaying();
    FRefreshThread->Start();
    FReadThread->Start();
    return true;
}

bool TAVPlayer::OpenAudioComponentOrGoSilent() {
    try {
        return OpenAudioComponent();
    } catch (const sounddevice::TSoundDeviceError& e) {
        // A machine without sound output still shows the picture: the movie plays without its
        // sound, and the clock falls back to the pictures or the external one. Without a picture
        // there is nothing to play: the open fails.
        if (!viddec) {
            throw;
        }
        LogMessage(AV_LOG_WARNING, std::string("Playing without sound: ") + e.what());
        return false;
    }
}

bool TAVPlayer::OpenOwnProtocolInput(AVFormatContext* ic) {
    if (FFormat && (FFormat->flags & AVFMT_NOFILE)) {
        return true;  // the format reads no file
    }
    const AVDictionaryEntry* whitelist =
        av_dict_get(format_opts, "protocol_whitelist", nullptr, AV_DICT_MATCH_CASE);
    const TProtocolList allowed = ParseProtocolList(whitelist ? whitelist->value : nullptr);
    if (const std::string fifo = LocalFifoPath(FMovie, allowed); !fifo.empty()) {
        // The library's open of a FIFO waits for a writer beyond the reach of the time-out.
        if (OpenLocalFifo(fifo, ic->interrupt_callback, &FOwnIO) < 0) {
            return false;
        }
        ic->pb = FOwnIO;
        ic->flags |= AVFMT_FLAG_CUSTOM_IO;
        return true;
    }
    if (!FindOwnProtocol(FMovie)) {
        return true;  // the library opens the address itself
    }
    TNestedOpen nested;
    nested.interrupt = ic->interrupt_callback;
    nested.options = format_opts;
    nested.whitelist = allowed;
    std::vector<std::string> taken;
    nested.taken = &taken;
    if (OpenOwnProtocol(FMovie, nested, &FOwnIO) < 0) {
        return false;
    }
    // What the nested connections took is no option left over for the input.
    for (const std::string& key : taken) {
        if (key != "protocol_whitelist" && key != "protocol_blacklist") {
            av_dict_set(&format_opts, key.c_str(), nullptr, AV_DICT_MATCH_CASE);
        }
    }
    ic->pb = FOwnIO;
    ic->flags |= AVFMT_FLAG_CUSTOM_IO;
    return true;
}

void TAVPlayer::RouteOption(const std::string& name, const std::string& value) {
    const AVClass* codecClass = avcodec_get_class();
    const AVClass* formatClass = avformat_get_class();
    const int search = AV_OPT_SEARCH_FAKE_OBJ | AV_OPT_SEARCH_CHILDREN;
    if (const AVOption* o = FindFlaggedOption(&codecClass, name.c_str(), nullptr, 0, search)) {
        av_dict_set(&codec_opts, name.c_str(), value.c_str(),
                    o->type == AV_OPT_TYPE_FLAGS ? AV_DICT_APPEND : 0);
    }
    if (const AVOption* o = FindFlaggedOption(&formatClass, name.c_str(), nullptr, 0, search)) {
        av_dict_set(&format_opts, name.c_str(), value.c_str(),
                    o->type == AV_OPT_TYPE_FLAGS ? AV_DICT_APPEND : 0);
    }
}

// ---- component opens ----

namespace {

// Opens avctx with codec and the codec options meant for it: 0 when open, the library's error
// otherwise. An option the decoder did not take is an error of the open as a whole.
int OpenCodec(AVCodecContext* avctx, const AVCodec* codec, const AVDictionary* codec_opts,
              int threads) {
    avctx->codec_id = codec->id;
    avctx->thread_count = threads;
    avctx->lowres = 0;
    TDictionary opts;
    opts.dict = FilterCodecOptions(codec_opts, avctx->codec_id, false);
    if (!av_dict_get(opts.dict, "threads", nullptr, 0)) {
        av_dict_set(&opts.dict, "threads", "auto", 0);
    }
    const int ret = avcodec_open2(avctx, codec, &opts.dict);
    if (ret < 0) {
        return ret;
    }
    RequireAllTaken(opts.dict);
    return 0;
}

// A single-threaded decoder of the stream for the first picture of each serial, or null.
AVCodecContext* OpenFirstPictureDecoder(const AVStream* st, const AVCodec* codec,
                                        const AVDictionary* codec_opts) {
    AVCodecContext* avctx = NewCodecContext(st);
    avctx->thread_count = 1;
    TDictionary opts;
    opts.dict = FilterCodecOptions(codec_opts, avctx->codec_id, false);
    av_dict_set(&opts.dict, "threads", "1", 0);
    if (avcodec_open2(avctx, codec, &opts.dict) < 0) {
        avcodec_free_context(&avctx);
    }
    return avctx;
}

// Frees the context when opening throws.
struct TContextGuard {
    ~TContextGuard() { avcodec_free_context(&ctx); }
    AVCodecContext* Release() {
        AVCodecContext* c = ctx;
        ctx = nullptr;
        return c;
    }
    AVCodecContext* ctx = nullptr;
};

}  // namespace

std::unique_ptr<TDecoder> TAVPlayer::NewDecoder(AVCodecContext* avctx, TAVPacketQueue* queue,
                                                TFrameQueue* fq, void (*body)(TAVPlayer*),
                                                std::atomic<bool>* ended) {
    auto dec = std::make_unique<TDecoder>(this, avctx, queue, continue_read_thread.get());
    *ended = false;
    auto thread = std::make_unique<TPlayerThread>([this, body, ended] {
        struct TEnded {
            std::atomic<bool>* flag;
            ~TEnded() { *flag = true; }  // also when the body throws
        } mark{ended};
        body(this);
    });
    SetThreadLogger(thread->ThreadID(), this);
    dec->start(std::move(thread), fq);
    return dec;
}

bool TAVPlayer::OpenVideoComponent() {
    FVideoStreamChanged = false;
    const int index = FVideoStreamIndex;
    const int number = StreamNumberAt(FVideoIdxList, index);
    if (number < 0) {
        return false;
    }
    AVStream* st = FIc->streams[number];
    av_buffer_unref(&FInputStream.hw_device_ctx);
    FInputStream.kind = TInputStream::kAutomatic;
    FInputStream.hwaccel_pix_fmt = AV_PIX_FMT_NONE;

    TContextGuard guard;
    guard.ctx = NewVideoCodecContext(FIc, st);
    const AVCodec* software = avcodec_find_decoder(guard.ctx->codec_id);
    const AVCodec* codec = software;
    if (FHardwareAccelerated) {
        // The Quick Sync decoders open without the hardware and then fail every packet: only
        // with a device that really opens.
        const char* name = QsvDecoderName(guard.ctx->codec_id);
        const AVCodec* qsv = name ? avcodec_find_decoder_by_name(name) : nullptr;
        if (qsv && av_hwdevice_ctx_create(&FInputStream.hw_device_ctx, AV_HWDEVICE_TYPE_QSV,
                                          nullptr, nullptr, 0) == 0) {
            codec = qsv;
            FInputStream.kind = TInputStream::kQsv;
            FInputStream.hwaccel_pix_fmt = AV_PIX_FMT_QSV;
            guard.ctx->hw_device_ctx = av_buffer_ref(FInputStream.hw_device_ctx);
            guard.ctx->get_format = &HardwareFormat;
        }
    }
    if (!codec) {
        return false;
    }
    if (OpenCodec(guard.ctx, codec, codec_opts, FThreadCount) < 0) {
        if (!software) {
            return false;
        }
        avcodec_free_context(&guard.ctx);
        av_buffer_unref(&FInputStream.hw_device_ctx);
        FInputStream.kind = TInputStream::kSoftware;
        FInputStream.hwaccel_pix_fmt = AV_PIX_FMT_NONE;
        guard.ctx = NewVideoCodecContext(FIc, st);
        if (OpenCodec(guard.ctx, software, codec_opts, FThreadCount) < 0) {
            return false;
        }
    }
    FVideoCodecCtx = guard.ctx;
    FCodecWidth = guard.ctx->width;
    FCodecHeight = guard.ctx->height;
    const bool frameThreads = (guard.ctx->active_thread_type & FF_THREAD_FRAME) != 0;
    const AVCodec* opened = guard.ctx->codec;
    viddec = NewDecoder(guard.Release(), FVideoQ.get(), pictq.get(), &RunVideoThread,
                        &FVideoDecoderEnded);
    if (frameThreads && FInputStream.kind != TInputStream::kQsv) {
        if (AVCodecContext* quick = OpenFirstPictureDecoder(st, opened, codec_opts)) {
            viddec->SetFirstPicture(quick);
        }
    }
    if (FInputStream.kind == TInputStream::kQsv && software) {
        // A device that opens may still fail every packet: then the software decoder takes over.
        viddec->SetFallback(
            [this, st, software]() -> AVCodecContext* {
                TContextGuard soft;
                soft.ctx = NewVideoCodecContext(FIc, st);
                if (OpenCodec(soft.ctx, software, codec_opts, FThreadCount) < 0) {
                    return nullptr;
                }
                LogMessage(AV_LOG_WARNING, "hardware decoding failed, decoding in software");
                FInputStream.kind = TInputStream::kSoftware;
                FInputStream.hwaccel_pix_fmt = AV_PIX_FMT_NONE;
                FVideoCodecCtx = soft.ctx;
                return soft.Release();
            },
            kHardwareFailuresAllowed);
    }
    FVideoStream = st;
    FVideoFrameRate = av_q2d(st->r_frame_rate);
    st->discard = AVDISCARD_DEFAULT;
    queue_attachments_req = true;
    UpdatePlaying();
    return true;
}

bool TAVPlayer::OpenAudioComponent() {
    const int index = FAudioStreamIndex;
    const int number = StreamNumberAt(FAudioIdxList, index);
    if (number < 0) {
        return false;
    }
    AVStream* st = FIc->streams[number];
    TContextGuard guard;
    guard.ctx = NewCodecContext(st);
    const AVCodec* codec = avcodec_find_decoder(guard.ctx->codec_id);
    if (!codec || OpenCodec(guard.ctx, codec, codec_opts, FThreadCount) < 0) {
        return false;
    }
    AVCodecContext* avctx = guard.ctx;
    FAudioCodecCtx = avctx;
    auddec = NewDecoder(guard.Release(), FAudioQ.get(), sampq.get(), &RunAudioThread,
                        &FAudioDecoderEnded);
    FAudioStream = st;
    try {
        audio_filter_src.freq = avctx->sample_rate;
        audio_filter_src.channels = avctx->ch_layout.nb_channels;
        av_channel_layout_uninit(&audio_filter_src.channel_layout);
        audio_filter_src.channel_layout =
            GetValidChannelLayout(avctx->ch_layout, avctx->ch_layout.nb_channels);
        audio_filter_src.fmt = avctx->sample_fmt;
        if (ConfigureAudioFilters(false) < 0) {
            CloseAudioComponent();
            return false;
        }
        AudioOpen();
    } catch (...) {
        CloseAudioComponent();
        throw;
    }
    audio_src = audio_tgt;
    if ((FIc->iformat->flags & (AVFMT_NOBINSEARCH | AVFMT_NOGENSEARCH | AVFMT_NO_BYTE_SEEK)) &&
        !FIc->iformat->read_seek) {
        auddec->start_pts = st->start_time;
        auddec->start_pts_tb = st->time_base;
    }
    FAudioStreamChanged = false;
    UpdatePlaying();
    return true;
}

bool TAVPlayer::OpenSubtitleComponent() {
    FSubtitleStreamChanged = false;
    const int index = FSubtitleStreamIndex;
    const int number = StreamNumberAt(FSubtitleIdxList, index);
    if (number < 0) {
        return false;
    }
    AVStream* st = FIc->streams[number];
    TContextGuard guard;
    guard.ctx = NewCodecContext(st);
    const AVCodec* codec = avcodec_find_decoder(guard.ctx->codec_id);
    if (!codec || OpenCodec(guard.ctx, codec, codec_opts, FThreadCount) < 0) {
        return false;
    }
    FSubtitleCodecCtx = guard.ctx;
    subdec = NewDecoder(guard.Release(), FSubtitleQ.get(), subpq.get(), &RunSubtitleThread,
                        &FSubtitleDecoderEnded);
    FSubtitleThread = subdec->Thread();
    FSubtitleStream = st;
    st->discard = AVDISCARD_DEFAULT;
    return true;
}

// ---- interrupt callback ----

int TAVPlayer::DecodeInterruptCallback(void* APlayer) {
    auto* player = static_cast<TAVPlayer*>(APlayer);
    bool interrupt = false;
    bool throttle = false;
    {
        std::lock_guard lock(InterruptLock());
        const std::int64_t now = av_gettime_relative();
        throttle = !player->FBlockOpen;
        const std::int64_t began = player->FReadTime;
        // 64 bits: a Timeout above 2147 s must not wrap to a negative limit.
        const std::int64_t limit = static_cast<std::int64_t>(player->FTimeout) * 1000000;
        interrupt = player->FAbortRequest || (began != 0 && now - began > limit);
    }
    if (throttle) {
        av_usleep(5000);  // outside the lock: the other players' callbacks go on meanwhile
    }
    return interrupt ? 1 : 0;
}

// ---- metadata and input kind ----

void TAVPlayer::FillMetadatas() {
    std::vector<std::string> lines;
    const auto add = [&lines](const AVDictionary* dict) {
        const AVDictionaryEntry* e = nullptr;
        while ((e = av_dict_get(dict, "", e, AV_DICT_IGNORE_SUFFIX))) {
            lines.push_back(std::string(e->key) + "=" + e->value);
        }
    };
    if (FIc) {
        add(FIc->metadata);
    }
    for (const AVStream* st : {FVideoStream, FAudioStream, FSubtitleStream}) {
        if (st) {
            add(st->metadata);
        }
    }
    std::lock_guard lock(FMutex);
    FMetadatas = std::move(lines);
}

bool TAVPlayer::IsRealTime(const AVFormatContext* s) {
    const char* name = s->iformat ? s->iformat->name : "";
    if (!av_strcasecmp(name, "rtp") || !av_strcasecmp(name, "rtsp") ||
        !av_strcasecmp(name, "sdp")) {
        return true;
    }
    if (s->pb && s->url &&
        (!av_strncasecmp(s->url, "rtp:", 4) || !av_strncasecmp(s->url, "udp:", 4))) {
        return true;
    }
    return false;
}

// ---- selection ----

int TAVPlayer::StreamNumberAt(const std::vector<int>& list, int index) const {
    std::lock_guard lock(FStreamListMutex);
    return index >= 0 && index < static_cast<int>(list.size()) ? list[index] : -1;
}

void TAVPlayer::DropStreamAt(std::vector<int>& list, int index) {
    std::lock_guard lock(FStreamListMutex);
    if (index >= 0 && index < static_cast<int>(list.size())) {
        list.erase(list.begin() + index);
    }
}

int TAVPlayer::VideoStreamCount() const {
    std::lock_guard lock(FStreamListMutex);
    return static_cast<int>(FVideoIdxList.size());
}
int TAVPlayer::AudioStreamCount() const {
    std::lock_guard lock(FStreamListMutex);
    return static_cast<int>(FAudioIdxList.size());
}
int TAVPlayer::SubtitleStreamCount() const {
    std::lock_guard lock(FStreamListMutex);
    return static_cast<int>(FSubtitleIdxList.size());
}

int TAVPlayer::VideoStreamNumber() const {
    return StreamNumberAt(FVideoIdxList, FVideoStreamIndex);
}
int TAVPlayer::AudioStreamNumber() const {
    return StreamNumberAt(FAudioIdxList, FAudioStreamIndex);
}
int TAVPlayer::SubtitleStreamNumber() const {
    return StreamNumberAt(FSubtitleIdxList, FSubtitleStreamIndex);
}

// A decoder whose thread has ended takes nothing more: its stream counts as not selected, so the
// read gate, the routing and the end marker go by the streams that still play.
bool TAVPlayer::VideoSelected() const {
    return FVideoStreamIndex >= 0 && !FVideoDecoderEnded;
}

bool TAVPlayer::AudioSelected() const {
    return FAudioStreamIndex >= 0 && !FAudioDecoderEnded;
}

bool TAVPlayer::SubtitleSelected() const {
    return FSubtitleStreamIndex >= 0 && !FSubtitleDecoderEnded;
}
