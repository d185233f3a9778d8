// The player component: construction, destruction, OpenMovie and the close, the timers, the view
// registry, the log sink and the getters.
#include "client/player/engine/AVPlayer.h"
#include "client/player/inputs/OwnInputs.h"

#include "client/player/engine/AVPlayerThreads.h"
#include "client/player/engine/avlib.h"
#include "client/player/pictures/PictureGeometry.h"
#include "platform/os/FreedMemory.h"
#include "platform/os/KeepAwake.h"

extern "C" {
#include <libavfilter/buffersink.h>
}

#include <algorithm>
#include <array>
#include <stdexcept>

// ---- sound formats ----

TAudioParams::TAudioParams() = default;

TAudioParams::~TAudioParams() {
    av_channel_layout_uninit(&channel_layout);
}

TAudioParams::TAudioParams(const TAudioParams& other)
    : freq(other.freq),
      channels(other.channels),
      fmt(other.fmt),
      frame_size(other.frame_size),
      bytes_per_sec(other.bytes_per_sec) {
    av_channel_layout_copy(&channel_layout, &other.channel_layout);
}

TAudioParams& TAudioParams::operator=(const TAudioParams& other) {
    if (this != &other) {
        freq = other.freq;
        channels = other.channels;
        fmt = other.fmt;
        frame_size = other.frame_size;
        bytes_per_sec = other.bytes_per_sec;
        av_channel_layout_uninit(&channel_layout);
        av_channel_layout_copy(&channel_layout, &other.channel_layout);
    }
    return *this;
}

// ---- handler depth ----

TAVPlayer::THandlerDepth& TAVPlayer::THandlerDepth::operator++() {
    std::lock_guard lock(mutex_);
    if (depth_++ == 0) {
        thread_ = std::this_thread::get_id();
    }
    return *this;
}

TAVPlayer::THandlerDepth& TAVPlayer::THandlerDepth::operator--() {
    std::lock_guard lock(mutex_);
    if (--depth_ == 0) {
        thread_ = std::thread::id();
    }
    return *this;
}

bool TAVPlayer::THandlerDepth::OnThisThread() const {
    std::lock_guard lock(mutex_);
    return depth_ > 0 && thread_ == std::this_thread::get_id();
}

// ---- construction and destruction ----

TAVPlayer::TAVPlayer() {
    LoadSDLLibraries();  // the FFmpeg libraries too
    SetVolume(1.0);
    FFrameRGB = av_frame_alloc();
    if (!FFrameRGB) {
        throw std::bad_alloc();
    }
    IPlayerDispatcher& ui = PlayerDispatcher();
    FTimer = ui.CreateTimer(30000, [this] { KeepAwakeTimerTick(); });
    FTimer->SetEnabled(true);
    FStateTimer = ui.CreateTimer(50, [this] { StateTimerTick(); });
}

TAVPlayer::~TAVPlayer() {
    // The views forget the player before anything of it goes.
    std::vector<IAVView*> views;
    {
        std::lock_guard lock(FMutex);
        views = FViewList;
    }
    for (IAVView* view : views) {
        view->PlayerFreed(this);
    }
    {
        std::lock_guard lock(FMutex);
        FViewList.clear();  // they forgot the player: nothing goes to them any more
    }
    FTimer.reset();
    try {
        CloseMovie();
    } catch (...) {
        PlayerDispatcher().HandleException(std::current_exception());
    }
    FStateTimer.reset();
    FKeepAwake.reset();
    av_freep(&FAudioBuf1);
    av_dict_free(&codec_opts);
    av_frame_free(&FFrameRGB);
}

// ---- release from inside a handler ----

void TAVPlayer::operator delete(TAVPlayer* player, std::destroying_delete_t) {
    if (player->FInHandler.OnThisThread()) {
        player->ReleaseLater();
        return;
    }
    player->~TAVPlayer();
    ::operator delete(player);
}

void TAVPlayer::ReleaseLater() {
    if (FReleasePending.exchange(true)) {
        return;
    }
    // Whoever freed the player may be gone once the handler returns: nothing reaches its views
    // or handlers any more, and the threads wind down.
    FAbortRequest = true;
    FRefreshWake.Notify();
    std::vector<IAVView*> views;
    {
        std::lock_guard lock(FMutex);
        views.swap(FViewList);
    }
    for (IAVView* view : views) {
        view->PlayerFreed(this);
    }
    // No handler runs any more (each call checks FReleasePending; other threads may be reading
    // the handlers, so they are not cleared), and no open failure is reported.
    FCloseRequest = true;
}

void TAVPlayer::ReleaseIfPending() {
    if (!FReleasePending || FInHandler.OnThisThread()) {
        return;
    }
    // The thread that waits for the handler goes on once it has returned; the release waits for it.
    PlayerDispatcher().Post([this] { delete this; });
}

// ---- opening and closing ----

void TAVPlayer::OpenMovie(const std::string& AMovie, bool Paused, bool Block) {
    if (FInHandler.OnThisThread()) {
        throw std::logic_error("OpenMovie cannot be called from OnStart or OnVideoDisplay");
    }
    if (Playing() || FOpenThread) {
        CloseMovie();
    }
    // A pause asked for with nothing open is not the new movie's: Paused alone decides that.
    {
        std::lock_guard lock(FPauseMutex);
        FPaused = false;
        FStep = 0;
    }
    FLastPaused = false;
    FClosed = false;
    FCloseRequest = false;
    FAbortRequest = false;
    FMovie = AMovie;
    FInitPaused = Paused;
    FBlockOpen = Block;
    if (Block) {
        DoOpenMovie();
        FStateTimer->SetEnabled(true);
    } else {
        FOpenThread = std::make_unique<TAVOpenThread>(this);
        FOpenThread->Start();
        FStateTimer->SetEnabled(true);
    }
}

void TAVPlayer::CloseMovie() {
    if (FInHandler.OnThisThread()) {
        throw std::logic_error("CloseMovie cannot be called from OnStart or OnVideoDisplay");
    }
    if (FClosed) {
        return;
    }
    FClosed = true;
    FCloseRequest = true;
    TScopedThreadLogger logger(this);
    FAbortRequest = true;
    // The open thread first: until it has ended it may still create the other threads.
    if (FOpenThread) {
        if (FInErrorHandler->OnThisThread()) {
            // Called from OnConnectionError: the open thread waits for that handler to return and
            // then only ends. It is waited for elsewhere, so this close (or a reopen, or freeing
            // the player) goes on now.
            std::thread([thread = std::move(FOpenThread)]() mutable { thread.reset(); }).detach();
        } else {
            FOpenThread->WaitFor();
            FOpenThread.reset();
        }
    }
    ReleaseMovie();
}

namespace {

// Runs one release step; the first failure is kept for the caller and the steps after it run.
template <class F>
void ReleaseStep(std::exception_ptr& first, F&& step) {
    try {
        step();
    } catch (...) {
        if (!first) {
            first = std::current_exception();
        }
    }
}

}  // namespace

void TAVPlayer::ReleaseMovie() {
    std::exception_ptr failure;
    FAbortRequest = true;
    FRefreshWake.Notify();
    if (continue_read_thread) {
        continue_read_thread->notify_all();
    }
    if (FReadThread) {
        RemoveThreadLogger(FReadThread->ThreadID());
        FReadThread->WaitFor();
        FReadThread.reset();
        UpdatePlaying();
    }
    if (FRefreshThread) {
        RemoveThreadLogger(FRefreshThread->ThreadID());
        FRefreshThread->WaitFor();
        FRefreshThread.reset();
    }
    for (TAVPacketQueue* q : {FVideoQ.get(), FAudioQ.get(), FSubtitleQ.get()}) {
        if (q) {
            q->Abort();
        }
    }
    // Whatever one component's close throws, the others and everything below are released: a
    // half-released movie would make every later close return at once.
    ReleaseStep(failure, [this] { CloseVideoComponent(); });
    ReleaseStep(failure, [this] { CloseAudioComponent(); });
    ReleaseStep(failure, [this] { CloseSubtitleComponent(); });
    UpdatePlaying();

    if (pictq) {
        for (int i = 0; i < pictq->max_size(); ++i) {
            // bmp only marks a held picture (the slot's own frame or the cover record).
            TVideoFrame* vp = pictq->slot(i);
            av_frame_unref(vp->frame);
            vp->bmp = nullptr;
            vp->width = 0;
            vp->height = 0;
        }
    }
    av_frame_free(&FFrameCover);
    FCurrentVP = nullptr;
    // The clocks read their queues' serials: they let go of the queues before these are freed, and
    // read unknown until the next open binds them again.
    vidclk.InitClock(nullptr);
    audclk.InitClock(nullptr);
    extclk.InitClock(nullptr);
    FVideoQ.reset();
    FAudioQ.reset();
    FSubtitleQ.reset();
    FRetiredQueues.clear();
    if (PlayerDispatcher().IsUiThread()) {
        // views live on the user-interface thread (not so a failed open thread)
        ReleaseStep(failure, [this] { NotifyVideoSizeZero(); });
    }

    pictq.reset();
    subpq.reset();
    sampq.reset();
    continue_read_thread.reset();
    {
        std::lock_guard lock(FStreamListMutex);
        FVideoIdxList.clear();
        FAudioIdxList.clear();
        FSubtitleIdxList.clear();
    }
    FVideoPropList.clear();
    FAudioPropList.clear();
    FSubtitlePropList.clear();
    avfilter_graph_free(&video_graph);
    filt_src = nullptr;
    filt_out = nullptr;
    FFilteredWidth = 0;
    FFilteredHeight = 0;
    FShownWidth = 0;
    FShownHeight = 0;
    avfilter_graph_free(&agraph);
    in_audio_filter = nullptr;
    out_audio_filter = nullptr;
    swr_free(&FSwrCtx);

    av_dict_free(&format_opts);
    {
        std::lock_guard lock(FInputMutex);
        avformat_close_input(&FIc);
    }
    CloseOwnInput(&FOwnIO);  // a custom input context is the opener's to free
    FVideoStreamIndex = FAudioStreamIndex = FSubtitleStreamIndex = -1;

    FStep = 0;
    FPaused = false;
    FLastPaused = false;
    FHeldPosition = std::numeric_limits<double>::quiet_NaN();
    FHeldLanded = false;
    FSeekVideoSerial = -1;
    if (PlayerDispatcher().IsUiThread()) {
        FStateTimer->SetEnabled(false);  // a timer belongs to its thread
    }
    FAudioBufSize = 0;
    audio_buf_index = 0;
    FFps = 0;
    FFrameNumber = 0;
    ForgetOpenState();
    // The movie's threads freed its pictures into arenas of their own: given back, an evening of
    // movies does not leave the process holding them.
    platform::os::ReturnFreedMemory();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void TAVPlayer::ForgetOpenState() {
    FSar = AVRational{0, 1};
    FAskedFit = 0;
    FGraphAsk = 0;
    FGraphTarget = QSize();
    FDecodedPixelFormat = AV_PIX_FMT_NONE;
    FInputStream.hwaccel_retrieved_pix_fmt = AV_PIX_FMT_NONE;
    FReadPauseReturn = 0;
    FPlaybackFinished = false;
    FFinishReported = false;
    FVideoDrained = false;
    FSoundDrained = false;
    FSoundTailAt = 0;
    FSavedPosition = 0;
    FEof = false;
    frame_last_returned_time = 0;
    frame_last_filter_delay = 0;
    FAudioCallbackTime = 0;
    audio_write_buf_size = 0;
    FLastQueuedSerial = -1;
    FReadTime = 0;
}

void TAVPlayer::CloseVideoComponent() {
    FCodecWidth = 0;
    FCodecHeight = 0;
    if (viddec) {
        viddec->abort(pictq.get());
        viddec.reset();
    }
    FVideoStream = nullptr;
    FVideoFrameRate = 0;
    FVideoCodecCtx = nullptr;
    FVideoStreamIndex = -1;
    av_buffer_unref(&FInputStream.hw_device_ctx);
    UpdatePlaying();
}

void TAVPlayer::CloseAudioComponent() {
    if (auddec) {
        auddec->abort(sampq.get());
    }
    // The decoder and the stream go also when the channel does not close cleanly.
    std::exception_ptr failure;
    try {
        CloseMixerChannel();
    } catch (...) {
        failure = std::current_exception();
    }
    auddec.reset();
    if (FAudioStream) {
        FAudioStream->discard = AVDISCARD_ALL;
    }
    FAudioStream = nullptr;
    FAudioCodecCtx = nullptr;
    FAudioStreamIndex = -1;
    UpdatePlaying();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void TAVPlayer::CloseSubtitleComponent() {
    if (subdec) {
        if (subpq) {
            while (subpq->nb_remaining() > 0) {
                subpq->next();
            }
        }
        subdec->abort(subpq.get());
        subdec.reset();
    }
    FSubtitleThread = nullptr;
    if (FSubtitleStream) {
        FSubtitleStream->discard = AVDISCARD_ALL;
    }
    FSubtitleStream = nullptr;
    FSubtitleCodecCtx = nullptr;
    FSubtitleStreamIndex = -1;
}

bool TAVPlayer::Playing() const {
    return FPlayingNow;
}

void TAVPlayer::UpdatePlaying() {
    FPlayingNow = FReadThread || viddec || auddec;
}

std::vector<std::string> TAVPlayer::Metadatas() const {
    std::lock_guard lock(FMutex);
    return FMetadatas;
}

// ---- hand-offs and timers ----

void TAVPlayer::SynchronizeGuarded(const std::function<void()>& fn) {
    if (FAbortRequest) {
        return;
    }
    PlayerDispatcher().Synchronize([&] {
        if (FAbortRequest) {
            return;
        }
        try {
            fn();
        } catch (...) {
            PlayerDispatcher().HandleException(std::current_exception());
        }
    });
}

// The decoders take the end marker while the last frames still wait in the queues and the device:
// the end is reported once these have been played, and only once.
void TAVPlayer::StateTimerTick() {
    if (!FPlaybackFinished) {
        return;
    }
    if (!Playing()) {
        FPlaybackFinished = false;  // a finish while not playing is forgotten
        return;
    }
    if (FFinishReported || !EndPlayed()) {
        return;
    }
    FPlaybackFinished = false;
    FEndPosition = Position();
    FFinishReported = true;
    if (OnPlaybackFinished && !FReleasePending) {
        OnPlaybackFinished(this);
    }
    if (FLoop && Playing()) {
        SetPosition(0);
    }
}

bool TAVPlayer::EndPlayed() const {
    return (!VideoSelected() || FVideoDrained) && (!AudioSelected() || FSoundDrained);
}

void TAVPlayer::KeepAwakeTimerTick() {
    if (Playing()) {
        if (!FKeepAwake) {
            FKeepAwake = platform::os::KeepAwake::Hold("Tavrolan", "Playing a video");
        }
    } else {
        FKeepAwake.reset();
    }
}

void TAVPlayer::NotifyPlaybackFinished() {
    FPlaybackFinished = true;
}

// ---- views ----

std::vector<IAVView*> TAVPlayer::Views() const {
    std::lock_guard lock(FMutex);
    return FViewList;
}

bool TAVPlayer::Registered(IAVView* view) const {
    std::lock_guard lock(FMutex);
    return std::find(FViewList.begin(), FViewList.end(), view) != FViewList.end();
}

void TAVPlayer::RegisterView(IAVView* AView) {
    {
        std::lock_guard lock(FMutex);
        FViewList.push_back(AView);
    }
    const int w = VideoWidth();
    const int h = VideoHeight();
    if (w > 0 && h > 0) {
        AView->SetVideoSize(RoundTo16(w), RoundTo16(h));
    }
}

void TAVPlayer::UnRegisterView(IAVView* AView) {
    std::lock_guard lock(FMutex);
    const auto found = std::find(FViewList.begin(), FViewList.end(), AView);
    if (found != FViewList.end()) {
        FViewList.erase(found);
    }
}

int TAVPlayer::RoundTo16(int n) {
    return ::RoundTo16(n);
}

// ---- log sink ----

void TAVPlayer::LogMessage(int level, const std::string& text) {
    if (level <= AV_LOG_ERROR) {
        std::lock_guard lock(FLogMutex);
        FLastErrorMessage = text;
    }
    if (OnLog && !FReleasePending) {
        OnLog(this, level, text);
    }
}

int TAVPlayer::GetLogLevel() {
    return LogLevelToAVLevel(FLogLevel);
}

std::string TAVPlayer::LastErrorMessage() const {
    std::lock_guard lock(FLogMutex);
    return FLastErrorMessage;
}

// ---- properties ----

std::string TAVPlayer::VideoFilters() const {
    std::lock_guard lock(FMutex);
    return FVideoFilters;
}

void TAVPlayer::SetVideoFilters(const std::string& v) {
    std::lock_guard lock(FMutex);
    if (v != FVideoFilters) {
        FVideoFilters = v;
        FVideoFiltersChanged = true;
    }
}

std::string TAVPlayer::AudioFilters() const {
    std::lock_guard lock(FMutex);
    return FAudioFilters;
}

void TAVPlayer::SetAudioFilters(const std::string& v) {
    std::lock_guard lock(FMutex);
    if (v != FAudioFilters) {
        FAudioFilters = v;
        FAudioFiltersChanged = true;
    }
}

void TAVPlayer::SetVolume(double v) {
    FVolume = std::clamp(v, 0.0, 1.0);
}

// The filtered size is published by the video thread when it builds the graph: the graph itself
// may be rebuilt while the user-interface thread asks.
int TAVPlayer::VideoWidth() const {
    if (const int w = FFilteredWidth; w > 0) {
        return w;
    }
    return FCodecWidth;
}

int TAVPlayer::VideoHeight() const {
    if (const int h = FFilteredHeight; h > 0) {
        return h;
    }
    return FCodecHeight;
}

double TAVPlayer::VideoFrameRate() const {
    return FVideoFrameRate;
}

AVRational TAVPlayer::Sar() const {
    return FSar.load();
}

int TAVPlayer::ProgramCount() const {
    std::lock_guard lock(FInputMutex);
    return FIc ? static_cast<int>(FIc->nb_programs) : 0;
}

std::string TAVPlayer::GetProgramName(int index) const {
    std::lock_guard lock(FInputMutex);
    if (!FIc || index < 0 || index >= static_cast<int>(FIc->nb_programs)) {
        return {};
    }
    const AVDictionaryEntry* e =
        av_dict_get(FIc->programs[index]->metadata, "", nullptr, AV_DICT_IGNORE_SUFFIX);
    return e ? e->value : std::string();
}

URLContext* TAVPlayer::GetProtocol() const {
    // The protocol context is the opaque of the I/O context; FFmpeg 5.1 keeps it private. Our own
    // inputs' I/O contexts carry an opaque of ours, which is no protocol context.
    std::lock_guard lock(FInputMutex);
    if (!FIc || !FIc->pb || FIc->pb == FOwnIO || (FIc->flags & AVFMT_FLAG_CUSTOM_IO)) {
        return nullptr;
    }
    return static_cast<URLContext*>(FIc->pb->opaque);
}

bool TAVPlayer::IsStreamed() const {
    std::lock_guard lock(FInputMutex);
    return FIc && FIc->pb && !(FIc->pb->seekable & AVIO_SEEKABLE_NORMAL);
}

namespace {

std::string IcyOption(const AVFormatContext* ic, const char* name) {
    if (!ic || !ic->pb) {
        return {};
    }
    std::uint8_t* value = nullptr;
    if (av_opt_get(ic->pb, name, AV_OPT_SEARCH_CHILDREN, &value) < 0 || !value) {
        return {};
    }
    // The header text is Latin-1.
    std::string text;
    for (const std::uint8_t* c = value; *c; ++c) {
        if (*c < 0x80) {
            text += static_cast<char>(*c);
        } else {
            text += static_cast<char>(0xC0 | (*c >> 6));
            text += static_cast<char>(0x80 | (*c & 0x3F));
        }
    }
    av_free(value);
    return text;
}

}  // namespace

std::string TAVPlayer::GetShoutcastMeta() const {
    std::lock_guard lock(FInputMutex);
    return IcyOption(FIc, "icy_metadata_packet");
}

std::string TAVPlayer::GetShoutcastMetaHeader() const {
    std::lock_guard lock(FInputMutex);
    return IcyOption(FIc, "icy_metadata_headers");
}

void TAVPlayer::SetCoverImage(const QImage& v) {
    const QImage copy = v.copy();
    {
        std::lock_guard lock(FMutex);
        FCoverImage = copy;
    }
    for (IAVView* view : Views()) {
        if (Registered(view)) {
            view->SetVideoSize(copy.width(), copy.height());
        }
    }
}
