#pragma once
// The player: plays one media address at a time. It opens the address, decodes its video, sound
// and subtitle streams on threads of its own, paces the pictures against a master clock, plays
// the sound through one SDL_mixer channel and hands every picture to the views registered with it.
// It knows no widget: the hand-offs to the user-interface thread go through PlayerDispatcher.

#include "client/player/AVLogBridge.h"
#include "client/player/FFmpeg.h"
#include "client/player/PlayerDispatcher.h"
#include "client/player/PlayerThread.h"
#include "client/player/decoding/AVPacketQue.h"
#include "client/player/decoding/AVStreamProperties.h"
#include "client/player/decoding/Decoder.h"
#include "client/player/decoding/FrameQueue.h"
#include "client/player/engine/Clock.h"
#include "client/player/engine/RefreshWake.h"
#include "client/player/pictures/FitConversion.h"

#include <QImage>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

struct Mix_Chunk;
class TAVPlayer;

enum TAVClock : int { clAudio, clVideo, clExternal };
enum TAVSeekMode : int { smKeyFrame, smAnyFrame };
enum TAVSeekPositionMode : int { spDefault, spForwardRequest, spBackwardRequest };

// A picture display fed by a player. Called on the user-interface thread only.
class IAVView {
public:
    virtual ~IAVView() = default;
    // A converted picture (BGRA bytes in RGB mode).
    virtual void DisplayFrame(AVFrame* frame) = 0;
    virtual void SetVideoSize(int width, int height) = 0;
    virtual void ClearView(std::uint32_t argb) = 0;
    // The player is being destroyed: forget it (no UnRegisterView needed).
    virtual void PlayerFreed(TAVPlayer* player) = 0;
};

using TNotifyEvent = std::function<void(TAVPlayer* Sender)>;
using TAVLogEvent = std::function<void(TAVPlayer* Sender, int level, const std::string& Log)>;
using TAVErrorEvent = std::function<void(TAVPlayer* Sender, const std::string& Error)>;
using TAVOnAudioBufferEvent =
    std::function<void(TAVPlayer* Sender, std::uint8_t* AudioBuf, int DataSize)>;
using TVideoDisplayEvent = std::function<void(TAVPlayer* Sender, AVFrame* AFrame)>;
using TOnSubtitleEvent =
    std::function<void(TAVPlayer* Sender, const std::string& text, const std::string& ass)>;

// One sound format: rate, channel layout (owned), sample format, bytes per sample frame and per
// second.
struct TAudioParams {
    TAudioParams();
    ~TAudioParams();
    TAudioParams(const TAudioParams& other);
    TAudioParams& operator=(const TAudioParams& other);
    int freq = 0;
    int channels = 0;
    AVChannelLayout channel_layout{};
    AVSampleFormat fmt = AV_SAMPLE_FMT_NONE;
    int frame_size = 0;
    int bytes_per_sec = 0;
};

// Hardware-decoding state of the video decoder.
struct TInputStream {
    enum TKind { kAutomatic, kSoftware, kQsv };
    TKind kind = kAutomatic;
    AVPixelFormat hwaccel_pix_fmt = AV_PIX_FMT_NONE;
    AVPixelFormat hwaccel_retrieved_pix_fmt =
        AV_PIX_FMT_NONE;                   // format of the latest decoded picture
    AVBufferRef* hw_device_ctx = nullptr;  // owned
};

class TAVReadThread;
class TAVVideoThread;
class TAVAudioThread;
class TAVSubtitleThread;
class TAVRefreshThread;
class TAVOpenThread;

class TAVPlayer : public IAVLogger, public IDecoderOwner {
public:
    TAVPlayer();
    ~TAVPlayer() override;
    TAVPlayer(const TAVPlayer&) = delete;
    TAVPlayer& operator=(const TAVPlayer&) = delete;
    // Freeing the player from inside OnStart or OnVideoDisplay (the thread that waits for the
    // handler cannot be waited for there): the player stops at once, forgets its views and
    // handlers, and is released on the interface thread once the handler has returned.
    void operator delete(TAVPlayer* player, std::destroying_delete_t);

    // ---- the component's interface ----
    // Block: on the caller's thread, a failure is thrown; else on an open thread, a failure goes
    // to OnConnectionError. Paused: the first picture shows, then the player stays paused.
    void OpenMovie(const std::string& AMovie, bool Paused, bool Block);
    void CloseMovie();
    void Pause();
    void Play();
    void StepForward();
    void SetProgramIndex(int Value);
    int ProgramCount() const;
    std::string GetProgramName(int index) const;
    void RegisterView(IAVView* AView);
    void UnRegisterView(IAVView* AView);
    void DrawVideo(QImage& Surface, AVFrame* AFrame);
    URLContext* GetProtocol() const;
    bool IsStreamed() const;
    std::string GetShoutcastMeta() const;
    std::string GetShoutcastMetaHeader() const;

    // IAVLogger
    void LogMessage(int level, const std::string& text) override;
    int GetLogLevel() override;
    // IDecoderOwner
    void NotifyPlaybackFinished() override;

    // Published properties.
    const std::string& InputFormat() const { return FInputFormat; }
    void SetInputFormat(const std::string& v) { FInputFormat = v; }
    int ThreadCount() const { return FThreadCount; }
    void SetThreadCount(int v) { FThreadCount = v; }
    std::string VideoFilters() const;
    void SetVideoFilters(const std::string& v);
    std::string AudioFilters() const;
    void SetAudioFilters(const std::string& v);
    bool FrameDrop() const { return FFrameDrop; }
    void SetFrameDrop(bool v) { FFrameDrop = v; }
    double Volume() const { return FVolume; }
    void SetVolume(double v);  // clamped to 0..1
    TAVLogLevel LogLevel() const { return FLogLevel; }
    void SetLogLevel(TAVLogLevel v) { FLogLevel = v; }
    std::vector<std::string>& Options() { return FOptions; }
    const QImage& CoverImage() const { return FCoverImage; }
    void SetCoverImage(const QImage& v);
    TAVClock ClockType() const { return FClockType; }
    void SetClockType(TAVClock v) { FClockType = v; }
    bool DisableVideo() const { return FDisableVideo; }
    void SetDisableVideo(bool v) { FDisableVideo = v; }
    bool DisableAudio() const { return FDisableAudio; }
    void SetDisableAudio(bool v) { FDisableAudio = v; }
    bool DisableSubtitle() const { return FDisableSubtitle; }
    void SetDisableSubtitle(bool v) { FDisableSubtitle = v; }
    bool RGBMode() const { return FRGBMode; }
    void SetRGBMode(bool v) { FRGBMode = v; }
    bool HardwareAccelerated() const { return FHardwareAccelerated; }
    void SetHardwareAccelerated(bool v) { FHardwareAccelerated = v; }
    bool Loop() const { return FLoop; }
    void SetLoop(bool v) { FLoop = v; }
    int Timeout() const { return FTimeout; }
    void SetTimeout(int v) { FTimeout = v; }
    bool ForceYv12() const { return FForceYv12; }
    void SetForceYv12(bool v) { FForceYv12 = v; }

    TNotifyEvent OnPlaybackFinished;
    TAVLogEvent OnLog;
    TAVErrorEvent OnConnectionError;
    TAVOnAudioBufferEvent OnAudioBuffer;
    TVideoDisplayEvent OnVideoDisplay;
    TNotifyEvent OnStart;
    TOnSubtitleEvent OnSubtitle;

    // Public properties.
    // The format the video decoder gave its latest picture in (AV_PIX_FMT_NONE before the first
    // and after the close): a value, the decoder's context may be replaced or freed meanwhile.
    AVPixelFormat DecodedPixelFormat() const { return FDecodedPixelFormat; }
    int VideoStreamCount() const;
    int AudioStreamCount() const;
    int SubtitleStreamCount() const;
    double Duration() const { return FDuration; }
    void SetDuration(double v) { FDuration = v; }
    double Position();
    void SetPosition(double x);
    int VideoWidth() const;
    int VideoHeight() const;
    bool Paused() const { return FPaused; }
    // The end has been played and reported (OnPlaybackFinished), until a seek or the next open.
    bool Finished() const { return FFinishReported; }
    // Paused, or in a step that ends paused (a movie opened paused plays to its first picture so):
    // what a play/pause button stands for.
    bool PausedOrStepping() const { return FPaused || FStep != 0; }
    bool Playing() const;
    int VideoStreamIndex() const { return FVideoStreamIndex; }
    void SetVideoStreamIndex(int v);
    int AudioStreamIndex() const { return FAudioStreamIndex; }
    void SetAudioStreamIndex(int v);
    int SubtitleStreamIndex() const { return FSubtitleStreamIndex; }
    void SetSubtitleStreamIndex(int v);
    // A copy: the read thread replaces the lines after a stream switch.
    std::vector<std::string> Metadatas() const;
    std::int64_t StartTime() const { return FStartTime; }
    void SetStartTime(std::int64_t v) { FStartTime = v; }
    std::int64_t EndTime() const { return FEndTime; }
    void SetEndTime(std::int64_t v) { FEndTime = v; }
    TAVSeekMode SeekMode() const { return FSeekMode; }
    void SetSeekMode(TAVSeekMode v) { FSeekMode = v; }
    TAVSeekPositionMode SeekPositionMode() const { return FSeekPositionMode; }
    void SetSeekPositionMode(TAVSeekPositionMode v) { FSeekPositionMode = v; }
    bool Infinite() const { return FInfinite; }
    double VideoFrameRate() const;
    const std::vector<std::unique_ptr<TAVStreamProperties>>& VideoStreamProperties() const {
        return FVideoPropList;
    }
    const std::vector<std::unique_ptr<TAVStreamProperties>>& AudioStreamProperties() const {
        return FAudioPropList;
    }
    const std::vector<std::unique_ptr<TAVStreamProperties>>& SubtitleStreamProperties() const {
        return FSubtitlePropList;
    }
    bool FilterChanged() const { return FVideoFiltersChanged || FAudioFiltersChanged; }
    double FPS() const { return FFps; }
    std::int64_t AudioCallbackTime() const { return FAudioCallbackTime; }
    int AudioWriteBufSize() const { return audio_write_buf_size; }
    AVRational Sar() const;
    std::string LastErrorMessage() const;

    // nearest multiple of 16, halves up, at least 16
    static int RoundTo16(int n);

private:
    // The engine: what the threads of this unit use, not callers.
    friend class TAVReadThread;
    friend class TAVRefreshThread;
    friend class TAVOpenThread;
    friend void RunVideoThread(TAVPlayer* Player);
    friend void RunAudioThread(TAVPlayer* Player);
    friend void RunSubtitleThread(TAVPlayer* Player);
    // The tests' and benchmarks' way in (tests/player/PlayerProbe.h).
    friend struct TAVPlayerProbe;

    // ==== the engine's operations, by concern ====

    // ---- component, opening, threads (P1) ----
    void DoOpenMovie();
    bool OpenStream();
    // Opens an address of our own protocols, or a local FIFO, as FIc's custom input; true also when
    // it names neither.
    bool OpenOwnProtocolInput(AVFormatContext* ic);
    void RouteOption(const std::string& name, const std::string& value);
    bool OpenVideoComponent();
    bool OpenAudioComponent();
    // OpenStream: a sound device that cannot open drops the sound stream (logged), not the open.
    bool OpenAudioComponentOrGoSilent();
    bool OpenSubtitleComponent();
    // A decoder over the queue with its suspended thread running body, registered for the log.
    // ended is set when the thread's body returns (cleared here).
    std::unique_ptr<TDecoder> NewDecoder(AVCodecContext* avctx, TAVPacketQueue* queue,
                                         TFrameQueue* fq, void (*body)(TAVPlayer*),
                                         std::atomic<bool>* ended);
    void CloseVideoComponent();
    void CloseAudioComponent();
    void CloseSubtitleComponent();
    static int DecodeInterruptCallback(void* APlayer);
    void FillMetadatas();
    static bool IsRealTime(const AVFormatContext* s);
    // The stream is selected and its decoder thread, when it has one, still runs.
    bool VideoSelected() const;
    bool AudioSelected() const;
    bool SubtitleSelected() const;
    // Input stream number of the chosen stream of the type, -1 for none.
    int VideoStreamNumber() const;
    int AudioStreamNumber() const;
    int SubtitleStreamNumber() const;
    // Entry index of the list, -1 when out of range (under FStreamListMutex).
    int StreamNumberAt(const std::vector<int>& list, int index) const;
    // Drops entry index of the list (under FStreamListMutex).
    void DropStreamAt(std::vector<int>& list, int index);
    // Runs fn on the user-interface thread unless the player is aborting; exceptions thrown there
    // go to the default handler.
    void SynchronizeGuarded(const std::function<void()>& fn);
    void StateTimerTick();
    void KeepAwakeTimerTick();
    // Stops the threads and frees everything of the movie (also the remains of a failed open).
    void ReleaseMovie();
    // What one open leaves behind that the next one must not find (ReleaseMovie).
    void ForgetOpenState();
    // The open input's start time (unknown without input); open tells whether one is open.
    std::int64_t InputStartTime(bool* open) const;
    // Both drained, of the streams selected.
    bool EndPlayed() const;
    void ReleaseLater();
    // Called where a handler returned: a release asked for inside it goes ahead now.
    void ReleaseIfPending();
    void UpdatePlaying();

    // ---- clocks, pacing and sound (P2) ----
    // Called by the threads and the open (P1):
    int GetMasterSyncType() const;
    const TClock& MasterClock() const;
    double GetMasterClock() const;
    // The master clock's time played (TClock::GetPlayed): what Position tells.
    double GetMasterPlayed() const;
    // Video decoder thread: negative ends the thread, 0 no picture, 1 a picture.
    int GetVideoFrame(AVFrame* frame);
    // Refresh thread, one pacing pass. Returns the seconds until the next pass is needed: until the
    // next picture is due (also right after one was shown), or the poll period while none waits.
    double VideoRefresh();
    // OpenAudioComponent, after ConfigureAudioFilters(false); sets audio_tgt. Throws on failure.
    void AudioOpen();
    // CloseAudioComponent.
    void CloseMixerChannel();
    // Sound decoder thread.
    static bool CompareAudioFormats(AVSampleFormat fmt1, int channel_count1, AVSampleFormat fmt2,
                                    int channel_count2);
    void TogglePause();
    void StreamSeek(std::int64_t pos, std::int64_t rel);
    // Read thread, during a sound stream switch: the unplayed rest of the current sound buffer
    // becomes silence (under MixerMutex; never call it holding that mutex).
    void SilenceAudioBufferRest();
    // Drops the piece being played (under the mixer's lock), so the next callback fetches a new
    // one.
    void ForgetAudioBuffer();

    // Pacing (refresh thread) and the video decoder thread's early drop.
    void CheckExternalClockSpeed();
    double ComputeTargetDelay(double delay) const;
    // Seconds until the next queued picture is due (0 when it already is), or the fallback when
    // none is queued or the pass must come back sooner anyway.
    double NextPictureWait(bool externalSpeed, double fallback) const;
    double FrameDuration(const TVideoFrame* vp, const TVideoFrame* nextvp) const;
    void UpdateVideoPts(double pts, std::int64_t pos, int serial, double duration);
    void DropExpiredSubtitles();
    void DropPicture(TVideoFrame* vp);
    // A step ends after a shown picture and a taken sound frame (sound: without video, one frame).
    // True for the one call that ended the step: its caller pauses (TogglePause).
    enum TStepKind { skPictureShown, skSoundFrameTaken };
    bool StepDone(TStepKind kind);
    // StepDone and, when it ended the step, the pause, as one step under FPauseMutex.
    void EndStepIfDone(TStepKind kind);
    // FStep bits.
    static constexpr int kStepSound = 1;
    static constexpr int kStepVideo = 2;
    // GetMasterSyncType values.
    static constexpr int kSyncAudio = 0;
    static constexpr int kSyncVideo = 1;
    static constexpr int kSyncExternal = 2;

    // Sound path: the mixer channel and its effect (mixer thread).
    void OpenMixerChannel();
    static void MixerEffect(int chan, void* stream, int len, void* udata);
    static void MixerEffectDone(int chan, void* udata);
    void MixerAudioCallback(std::uint8_t* stream, int len);
    // Byte count of the next converted frame in FAudioBuf, -1 when none is ready (never waits).
    int AudioDecodeFrame();
    int SynchronizeAudio(int nb_samples);
    // The layout when its order is known and its channel count matches, else an empty layout
    // (release with av_channel_layout_uninit).
    static AVChannelLayout GetValidChannelLayout(const AVChannelLayout& layout, int channels);

    // ---- filters and picture output (P3) ----
    // Called by the threads (P1):
    // Video decoder thread; throws on failure (the thread then ends).
    void ConfigureVideoFilters(AVFrame* frame);
    // Sound decoder thread (force true) and OpenAudioComponent (force false); >= 0 on success.
    int ConfigureAudioFilters(bool force_output_format);
    // Video decoder thread: 0, or -1 when the picture queue is aborted.
    int QueuePicture(AVFrame* src_frame, double pts, double duration, std::int64_t pos, int serial);
    // Video decoder thread, when VideoFilters changed: empties the picture queue, restarts display
    // timing.
    void ResetVideoFilters();
    // OpenStream, on the user-interface thread: every view gets the cover's size.
    void NotifyCoverSize();
    // Closing: every registered view gets 0 x 0 (called on the closing thread).
    void NotifyVideoSizeZero();
    // Called by the pacing (P2), refresh thread: shows the picture VideoRefresh advanced to (or
    // the cover for sound-only input). With no picture it makes no hand-off.
    void VideoDisplay();
    void VideoImageDisplay();
    void CoverImageDisplay();
    // User-interface thread, inside the display hand-offs.
    void NotifyVideoSize();
    void DisplayCurrentFrame();
    void DisplayCoverFrame();
    // Counts a display pass for FPS.
    void CountDisplayPass();
    // A view or OnVideoDisplay threw: reported once per open.
    void ReportDisplayFailure(IAVView* view, std::exception_ptr error);
    // The registered views (a copy, for running view code without FMutex) and whether one still is.
    std::vector<IAVView*> Views() const;
    bool Registered(IAVView* view) const;

    // ==== the engine's state, by the thread or lock that owns it ====
    // "The open" is DoOpenMovie, on the interface thread (a blocking open) or the open thread; it
    // runs before the read, refresh and decoder threads exist. "The close" is ReleaseMovie, after
    // they have all been joined. What the open writes and the close clears, the threads only read
    // in between, unless the group says otherwise.

    // ---- settings behind the properties ----
    // The interface thread writes them (between opens; the atomic ones also while playing); the
    // open and the threads read them.
    std::string FInputFormat;
    int FThreadCount = 1;
    std::atomic<bool> FFrameDrop{true};
    std::atomic<double> FVolume{1.0};
    TAVLogLevel FLogLevel = llWarning;
    std::vector<std::string> FOptions;
    std::int64_t FStartTime = AV_NOPTS_VALUE;
    std::int64_t FEndTime = AV_NOPTS_VALUE;
    TAVSeekMode FSeekMode = smKeyFrame;
    TAVSeekPositionMode FSeekPositionMode = spDefault;
    std::atomic<TAVClock> FClockType{clAudio};
    bool FDisableVideo = false;
    bool FDisableAudio = false;
    bool FDisableSubtitle = false;
    bool FRGBMode = true;
    bool FHardwareAccelerated = false;
    bool FLoop = false;
    int FTimeout = 30;
    bool FForceYv12 = false;

    // ---- under FMutex (recursive) ----
    // The interface thread writes them (the setters, RegisterView, UnRegisterView), the open and
    // the read thread the metadata lines; the decoder threads read the filter texts, the refresh
    // thread the cover. View code runs over a copy of the list (Views), without the lock.
    mutable std::recursive_mutex FMutex;
    std::vector<IAVView*> FViewList;
    std::string FVideoFilters;
    std::string FAudioFilters;
    std::vector<std::string> FMetadatas;
    QImage FCoverImage;
    // A filter text changed: its setter sets it, the decoder thread clears it when it rebuilds.
    std::atomic<bool> FVideoFiltersChanged{false};
    std::atomic<bool> FAudioFiltersChanged{false};

    // ---- the life of one open (interface thread) ----
    // OpenMovie and CloseMovie write them on the interface thread; the threads poll the requests.
    std::string FMovie;
    bool FInitPaused = false;
    std::atomic<bool> FBlockOpen{true};
    std::atomic<bool> FClosed{true};
    std::atomic<bool> FAbortRequest{false};
    std::atomic<bool> FCloseRequest{false};  // CloseMovie runs: no error report any more
    // The timers run on the interface thread: 30 s keep-awake, 50 ms state.
    std::unique_ptr<IPlayerTimer> FTimer;
    std::unique_ptr<IPlayerTimer> FStateTimer;
    // The keep-awake cookie holder (platform/os); created on the first tick while playing.
    std::shared_ptr<void> FKeepAwake;
    // Playing(): set by whichever thread creates or frees the read thread or a decoder.
    std::atomic<bool> FPlayingNow{false};
    // Counts while OnStart or OnVideoDisplay runs (++ / --): reopening from inside them, on the
    // thread running them, is an error.
    class THandlerDepth {
    public:
        THandlerDepth& operator++();
        THandlerDepth& operator--();
        bool OnThisThread() const;

    private:
        mutable std::mutex mutex_;
        int depth_ = 0;
        std::thread::id thread_;
    };
    THandlerDepth FInHandler;
    // Freed from inside a handler: released once it returns (ReleaseLater).
    std::atomic<bool> FReleasePending{false};
    // Counts while OnConnectionError runs. Shared: the hand-off still counts down when the
    // handler freed the player.
    std::shared_ptr<THandlerDepth> FInErrorHandler = std::make_shared<THandlerDepth>();

    // ---- the input (the open; the read thread reads) ----
    // FIc is set and cleared under FInputMutex, which guards it for the getters of other threads:
    // an open thread releases a failed input.
    AVFormatContext* FIc = nullptr;
    mutable std::mutex FInputMutex;
    AVIOContext* FOwnIO = nullptr;  // our own protocol's input context, freed after FIc
    const AVInputFormat* FFormat = nullptr;
    AVDictionary* format_opts = nullptr;
    AVDictionary* codec_opts = nullptr;
    bool FIsRealTime = false;
    // The input's format lets stamps jump (AVFMT_TS_DISCONT).
    bool FStampsMayJump = false;
    double max_frame_duration = 10.0;
    bool FEof = false;
    std::atomic<double> FDuration{0};  // read by any thread
    std::atomic<bool> FInfinite{false};
    // When the current packet read began (read thread), 0 outside reads; the interrupt callback
    // reads it.
    std::atomic<std::int64_t> FReadTime{0};
    // The read thread's answer of the input to the latest pause request.
    std::atomic<int> FReadPauseReturn{0};
    // The attached picture must be queued again: the video stream's open and a seek set it, the
    // read thread clears it as it queues the picture.
    std::atomic<bool> queue_attachments_req{false};

    // ---- the streams (the open; the read thread when it switches one) ----
    // The input stream numbers of each type, under FStreamListMutex: the open and the read thread
    // (a stream that fails to open) write them, any thread reads them.
    mutable std::mutex FStreamListMutex;
    std::vector<int> FVideoIdxList;
    std::vector<int> FAudioIdxList;
    std::vector<int> FSubtitleIdxList;
    // The chosen entry of each list, -1 for none: the open, the setters (interface thread) and
    // the read thread's switches write them, any thread reads them.
    std::atomic<int> FAudioStreamIndex{-1};
    std::atomic<int> FVideoStreamIndex{-1};
    std::atomic<int> FSubtitleStreamIndex{-1};
    // The chosen streams and their decoder contexts: the open and the read thread's switch
    // (holding FRefreshPassMutex) write them; the refresh thread reads them inside its pass, a
    // decoder thread only those of its own stream.
    AVStream* FVideoStream = nullptr;
    AVStream* FAudioStream = nullptr;
    AVStream* FSubtitleStream = nullptr;
    AVCodecContext* FVideoCodecCtx = nullptr;
    AVCodecContext* FAudioCodecCtx = nullptr;
    AVCodecContext* FSubtitleCodecCtx = nullptr;
    // Hardware-decoding state of the video decoder (its open and its thread).
    TInputStream FInputStream;
    // The video stream's frame rate, for any thread while the read thread replaces the stream.
    std::atomic<double> FVideoFrameRate{0};
    // The video decoder's size, set when it opens and cleared before it is freed.
    std::atomic<int> FCodecWidth{0};
    std::atomic<int> FCodecHeight{0};
    // One description per stream of each type (the open; cleared by the close).
    std::vector<std::unique_ptr<TAVStreamProperties>> FVideoPropList;
    std::vector<std::unique_ptr<TAVStreamProperties>> FAudioPropList;
    std::vector<std::unique_ptr<TAVStreamProperties>> FSubtitlePropList;

    // ---- queues and decoders (each queue has its own lock and condition) ----
    // The open makes them, the read thread replaces a stream's queue and decoder in a switch
    // (holding FRefreshPassMutex), the close frees them. Freed in the reverse of this order.
    TAVMarkerPackets FMarkers;
    AVPacket* FFlushPkt = &FMarkers.flush;
    AVPacket* FEofPkt = &FMarkers.eof;
    std::unique_ptr<TAVPacketQueue> FAudioQ;
    std::unique_ptr<TAVPacketQueue> FVideoQ;
    std::unique_ptr<TAVPacketQueue> FSubtitleQ;
    // Packet queues replaced by a stream switch; another thread may still look at them.
    std::vector<std::unique_ptr<TAVPacketQueue>> FRetiredQueues;
    std::unique_ptr<TFrameQueue> pictq;
    std::unique_ptr<TFrameQueue> subpq;
    std::unique_ptr<TFrameQueue> sampq;
    std::unique_ptr<TDecoder> auddec;
    std::unique_ptr<TDecoder> viddec;
    std::unique_ptr<TDecoder> subdec;
    TPlayerThread* FSubtitleThread = nullptr;  // owned by subdec
    // A decoder thread of the stream type ran and returned: its stream produces nothing more.
    // Flags of their own, so that any thread may ask while the read thread replaces a decoder.
    std::atomic<bool> FVideoDecoderEnded{false};
    std::atomic<bool> FAudioDecoderEnded{false};
    std::atomic<bool> FSubtitleDecoderEnded{false};
    // The read thread waits on it for room in the queues; decoders and seek requests signal it.
    std::unique_ptr<std::condition_variable> continue_read_thread;

    // ---- requests for the read thread ----
    // The pending seek request: FSeekPos and FSeekRel are written and read under FSeekMutex;
    // FSeekReq is set by the requester and cleared by the read thread once it has carried it out.
    std::mutex FSeekMutex;
    std::atomic<bool> FSeekReq{false};
    std::int64_t FSeekPos = 0;
    std::int64_t FSeekRel = 0;
    // After a seek, the clock value Position reports until playback goes on from the new place:
    // the target, then each picture shown there (NaN when no seek is held). The requester sets it,
    // the read thread marks the seek done (FSeekVideoSerial, the video queue's serial after it),
    // the refresh thread moves it to the pictures of that serial (FHeldLanded).
    std::atomic<double> FHeldPosition{std::numeric_limits<double>::quiet_NaN()};
    std::atomic<bool> FHeldLanded{false};
    std::atomic<int> FSeekVideoSerial{-1};
    // A stream switch asked for: the interface thread's setters (and the open) set them, the read
    // thread carries the switch out and clears them.
    std::atomic<bool> FAudioStreamChanged{false};
    std::atomic<bool> FVideoStreamChanged{false};
    std::atomic<bool> FSubtitleStreamChanged{false};
    std::atomic<double> FSavedPosition{0};  // the interface thread sets it for the read thread

    // ---- pause and step, under FPauseMutex ----
    // Serialises TogglePause, Pause and Play: the UI, refresh and mixer threads may all toggle.
    // Taken inside MixerMutex by a step end; never take MixerMutex while holding it. FPaused and
    // FStep change under it (or in the close, once the threads have ended); any thread reads them.
    // FLastPaused is the read thread's: the pause state it last passed to the input.
    std::recursive_mutex FPauseMutex;
    std::atomic<bool> FPaused{false};
    // When the latest pause began (PlayerNow): resuming moves the shown picture's due time by
    // the pause's length, and the read thread tells the input of a pause that has lasted.
    std::atomic<double> FPausedAt{0};
    std::atomic<int> FStep{0};
    std::atomic<bool> FLastPaused{false};
    // Tests only (empty otherwise): runs in EndStepIfDone between StepDone and the pause.
    std::function<void()> FStepEndHook;
    // Tests only (empty otherwise): runs on the opening thread right after OpenStream (the threads
    // run by then), before the start is reported.
    std::function<void()> FStreamOpenedHook;

    // ---- the clocks ----
    // Each is written whole under its own sequence counter and read by any thread without waiting.
    // The mixer thread sets the sound clock, the refresh thread the video clock, and both keep the
    // external clock; a pause re-bases them, the read thread's seeks and switches re-bind them.
    TClock audclk;
    TClock vidclk;
    TClock extclk;

    // ---- video decoder thread ----
    // The video graph and its timing, and what the thread learns of the pictures. It rebuilds the
    // graph; the close frees it.
    AVFilterGraph* video_graph = nullptr;
    AVFilterContext* filt_src = nullptr;
    AVFilterContext* filt_out = nullptr;
    double frame_last_returned_time = 0;
    double frame_last_filter_delay = 0;
    int FLastQueuedSerial = -1;
    // Size of the pictures leaving the video graph, 0 without one; readable on any thread while
    // the decoder thread rebuilds the graph.
    std::atomic<int> FFilteredWidth{0};
    std::atomic<int> FFilteredHeight{0};
    // The part of them that is the picture (ShownPictureSize): what the views lay out and fit,
    // and what a conversion to the painted size is asked for.
    std::atomic<int> FShownWidth{0};
    std::atomic<int> FShownHeight{0};
    // ---- pictures converted straight to the size the views paint them at ----
    // Asked by the user-interface thread after each shown picture (a packed TFitAsk, 0 for the
    // pictures as they are); the video decoder thread rebuilds its graph when the ask changes.
    std::atomic<std::uint64_t> FAskedFit{0};
    // Video decoder thread: the ask the graph was built for and the size the views convert its
    // pictures to (empty: they leave it converted).
    std::uint64_t FGraphAsk = 0;
    QSize FGraphTarget;
    // User-interface thread, after a shown picture.
    void AskConversionTarget();
    // The size the views would now take pictures of the given size converted to (empty: as
    // they are).
    QSize WantedConversionTarget(QSize picture) const;
    // A picture left for the views to convert, shown when they no longer all ask for it (a
    // handler or another view came meanwhile), is converted here for all of them, handler too;
    // false when memory ran out. User-interface thread.
    bool ConvertForEveryone(TVideoFrame* vp);
    std::unique_ptr<TFitConverter> FDisplayConverter;
    bool ConversionTargetChanged() const { return FAskedFit.load() != FGraphAsk; }
    // ConfigureVideoFilters without telling the views: the picture size stays.
    void BuildVideoFilters(AVFrame* frame);
    // The filtered picture, marked for the views to convert to FGraphTarget when the graph has
    // one, and with the rounding's padding marked as cropped (crop_right, crop_bottom) when it
    // has the graph's size; false (the picture dropped) when memory ran out.
    bool FitPicture(AVFrame* frame);

    // Of the latest queued picture, for any thread.
    std::atomic<AVRational> FSar{AVRational{0, 1}};
    std::atomic<AVPixelFormat> FDecodedPixelFormat{AV_PIX_FMT_NONE};

    // ---- refresh thread: pacing ----
    // Held by the refresh thread for each pass and by the read thread while it replaces a
    // stream: a pass never sees a stream, decoder or queue half replaced.
    std::mutex FRefreshPassMutex;
    // Ends the refresh thread's sleep: a picture it did not wait for arrived, or the movie closes.
    TRefreshWake FRefreshWake;
    std::atomic<bool> FRefresh{false};
    std::atomic<bool> FRefreshIdle{false};  // the last pass found no picture (a new one clears it)
    std::atomic<long> FRefreshPasses{0};    // pacing passes since the player was made
    std::atomic<double> frame_timer{0};     // when the shown picture was due (a pause moves it)
    TVideoFrame* FCurrentVP = nullptr;      // the picture slot being shown
    // Display passes (CountDisplayPass) since the open: the first one's time, their rate, count.
    double FFPSTime = 0;
    std::atomic<double> FFps{0};
    int FFrameNumber = 0;

    // ---- picture output (the display hand-offs, on the interface thread) ----
    // The refresh thread picks the picture (FCurrentVP, the cover slot) and waits while the
    // interface thread hands it to the views; the close clears them.
    AVFrame* FFrameCover = nullptr;
    // The slot that carries the cover picture to the views (sound-only input).
    TVideoFrame FCoverSlot;
    AVFrame* FFrameRGB = nullptr;
    // Views whose DisplayFrame failed during this open get no more pictures; cleared at close.
    std::vector<IAVView*> FFailedViews;
    bool FVideoDisplayFailed = false;

    // ---- sound decoder thread ----
    // The sound graph: the thread rebuilds it (the open makes the first), the close frees it.
    AVFilterGraph* agraph = nullptr;
    AVFilterContext* in_audio_filter = nullptr;
    AVFilterContext* out_audio_filter = nullptr;
    TAudioParams audio_filter_src;

    // ---- the mixer thread (SDL_mixer's), under MixerMutex ----
    // The mixer channel and the device's format are the open's (AudioOpen, OpenMixerChannel) and
    // the close's. The rest belongs to the mixer effect, which runs under the process-wide
    // MixerMutex; the read thread takes that mutex to silence or drop the buffer in a switch.
    std::uint8_t chunk_buffer[1024]{};
    Mix_Chunk* chunk_movie = nullptr;
    int mix_movie_channel = -1;
    TAudioParams audio_src;
    TAudioParams audio_tgt;
    int FAudioHWBufSize = 0;
    double audio_diff_threshold = 0;
    double audio_diff_avg_coef = 0;
    SwrContext* FSwrCtx = nullptr;
    double audio_clock = 0;
    int audio_clock_serial = -1;
    double audio_diff_cum = 0;
    int audio_diff_avg_count = 0;
    std::uint8_t* FAudioBuf = nullptr;
    unsigned audio_buf1_size = 0;
    std::uint8_t FSilenceBuf[1024]{};
    std::uint8_t* FAudioBuf1 = nullptr;
    std::atomic<int> FAudioBufSize{0};
    std::atomic<int> audio_buf_index{0};
    // Read by the statistics getters on any thread.
    std::atomic<int> audio_write_buf_size{0};
    std::atomic<std::int64_t> FAudioCallbackTime{0};
    // Sound frames of the current serial and the end of the last one: a new time line in the
    // sound re-bases the external clock once the sound clock is set (external master without
    // pictures).
    double FLastSoundEnd = std::numeric_limits<double>::quiet_NaN();
    int FLastSoundSerial = -1;
    bool FSoundRestarted = false;
    // The line shifts of the sound frames (mixer thread) and of the shown pictures (refresh
    // thread) since their serial began: each restart or jump of the stamps adds the distance from
    // the new stamps back to the end of the old line. Published with their clocks' values.
    double FSoundLine = 0;
    double FVideoLine = 0;

    // ---- the end ----
    // A decoder took the end marker (any thread); reported once the end has been played.
    std::atomic<bool> FPlaybackFinished{false};
    // Every picture of the decoded end was shown (refresh thread), every sound sample of it left
    // the device (mixer thread); a seek and the next open clear them.
    std::atomic<bool> FVideoDrained{false};
    std::atomic<bool> FSoundDrained{false};
    // When the last sound sample handed to the device is played (PlayerNow, mixer thread).
    std::atomic<double> FSoundTailAt{0};
    // The end was reported (interface thread, the state timer); a seek or the next open clears it.
    std::atomic<bool> FFinishReported{false};
    // Position when the end was reported: it stays there while the end is reported.
    std::atomic<double> FEndPosition{0};

    // ---- the log, under FLogMutex ----
    // Any thread that logs an error writes the last error; any thread reads it.
    mutable std::mutex FLogMutex;
    std::string FLastErrorMessage;

    // ---- the player's threads (the decoder threads are their decoders') ----
    // OpenMovie makes the open thread, the open the read and refresh threads; the close joins and
    // frees them, on the thread that closes. Declared last, so freed first, while everything they
    // use is still there.
    std::unique_ptr<TAVOpenThread> FOpenThread;
    std::unique_ptr<TAVRefreshThread> FRefreshThread;
    std::unique_ptr<TAVReadThread> FReadThread;
};
