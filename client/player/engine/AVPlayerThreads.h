#pragma once
// The threads of an open movie. The read, refresh and open threads are owned by the player; the
// decoder threads by their decoders. Each runs Execute on a TPlayerThread created suspended.

#include "client/player/engine/AVPlayer.h"
#include "client/player/engine/ReadRules.h"

#include <cstdint>
#include <memory>

class TAVThread {
public:
    explicit TAVThread(TAVPlayer* Player);
    virtual ~TAVThread();
    TAVThread(const TAVThread&) = delete;
    TAVThread& operator=(const TAVThread&) = delete;

    std::thread::id ThreadID() const { return FThread->ThreadID(); }
    void Start() { FThread->Start(); }
    // Serves the user-interface hand-offs meanwhile when called there.
    void WaitFor() { FThread->WaitFor(); }

protected:
    // Call at the end of the derived constructor; the thread waits for Start.
    void CreateThread();
    virtual void Execute() = 0;
    TAVPlayer* FPlayer;

private:
    std::unique_ptr<TPlayerThread> FThread;
};

class TAVReadThread : public TAVThread {
public:
    explicit TAVReadThread(TAVPlayer* Player) : TAVThread(Player) { CreateThread(); }

protected:
    void Execute() override;

private:
    void QueueEofMarker();
    bool SeekStep(bool& eof);
    bool InputPauseDue() const;
    void PassPauseToInput();
    void QueueAttachedPicture();
    bool GateOpen() const;
    void SwitchVideo();
    void SwitchAudio();
    void ReplaceAudioStream();  // SwitchAudio's work while the sound output is paused
    void SwitchSubtitle();
    void RoutePacket(AVPacket* pkt);
    void QueueDrainPackets();
    bool ResendSeek();
    // Replaces the stream's packet queue by a new one; the old one is kept until the close.
    static void ReplaceQueue(TAVPlayer& p, std::unique_ptr<TAVPacketQueue>& q, TFrameQueue* fq,
                             TClock* clock);

    bool last_pkt_in_range = false;
    // The play range ended and its marker is queued: the input's end queues none again.
    bool range_end_marker_queued = false;
    int infinite_buffer = -1;
    int FLastPktType = 0;
    // The input took a pause request and sends nothing until the play request.
    bool input_paused = false;
    // A read failed with the input's error set: nothing is read until a seek succeeds.
    bool input_failed = false;
    // The last seek of an RTMP input, until the first packet after it is read.
    bool seek_unanswered = false;
    TSeekBounds last_seek{};
    int last_seek_flags = 0;
    // How far an RTMP input's picture times run ahead of their sending times (pts - dts, in
    // microseconds, the largest seen). The server seeks by sending time, to the first key frame
    // at or after it: a seek to a picture's own time would skip to the next key frame.
    std::int64_t rtmp_picture_lead = 0;
};

class TAVRefreshThread : public TAVThread {
public:
    explicit TAVRefreshThread(TAVPlayer* Player) : TAVThread(Player) { CreateThread(); }

protected:
    void Execute() override;
};

class TAVOpenThread : public TAVThread {
public:
    explicit TAVOpenThread(TAVPlayer* Player) : TAVThread(Player) { CreateThread(); }

protected:
    void Execute() override;
};

// The decoder threads' bodies, run on the TPlayerThread their decoder owns.
void RunVideoThread(TAVPlayer* Player);
void RunAudioThread(TAVPlayer* Player);
void RunSubtitleThread(TAVPlayer* Player);
