#pragma once
// First-in, first-out hand-over of compressed packets from the read thread to one decoder, with
// the serial that tells packets from before and after a flush (a seek or a restart) apart.

#include "client/player/FFmpeg.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

// A packet record with no payload, as av_init_packet left it (which 5.1 deprecates).
AVPacket BlankPacket();

// The two marker packets of a player, shared by its queues: the flush marker (payload the text
// "FLUSH") and the end-of-stream marker ("EOF"), both of size 0 and without a buffer, so that
// releasing a copy never frees anything. Copies out of a queue are told by their payload address.
struct TAVMarkerPackets {
    TAVMarkerPackets();
    TAVMarkerPackets(const TAVMarkerPackets&) = delete;
    TAVMarkerPackets& operator=(const TAVMarkerPackets&) = delete;
    AVPacket flush;
    AVPacket eof;
};

struct TMyAVPacketList {
    AVPacket pkt;
    TMyAVPacketList* next;
    int serial;
};

class TAVPacketQueue {
public:
    // Each queued packet counts its payload size plus this.
    static constexpr int kNodeOverhead = 96;

    // The markers are not owned. A new queue is aborted: it refuses packets until Start.
    TAVPacketQueue(AVPacket* FlushPkt, AVPacket* EofPkt);
    ~TAVPacketQueue();
    TAVPacketQueue(const TAVPacketQueue&) = delete;
    TAVPacketQueue& operator=(const TAVPacketQueue&) = delete;

    // Accepts packets again and queues the flush marker, which raises the serial.
    void Start();
    // A queue that takes over from another one (a stream switch) counts its serials on from that
    // one's, so nothing decoded for the old queue ever passes as current. Before Start.
    void ContinueSerialsOf(const TAVPacketQueue& previous) { FSerial = previous.Serial(); }
    // Refuses packets from now on and wakes the waiting reader.
    void Abort();
    // Takes over the packet's payload: 0 when queued, and an ordinary packet's record is left
    // blank. On -1 (aborted, or no memory) an ordinary packet's payload is released; a marker is
    // left as it is. Only the marker pointers themselves raise the serial, never a copy.
    int Put(AVPacket* pkt);
    // Queues an empty packet of the stream: the input has ended and the decoder must drain.
    int put_nullpacket(int stream_index);
    // Moves the oldest packet into pkt (the caller owns its payload) and its serial into
    // Aserial when given: 1. Returns -1 when the queue is aborted, even with packets queued, and
    // when block is 0 and the queue is empty (Aserial is then untouched). With block other than 0
    // it waits until a packet arrives or the queue is aborted.
    int Get(AVPacket* pkt, int block, int* Aserial = nullptr);
    // Releases every queued packet; the serial and the abort state stay.
    void Flush();

    bool IsMarker(const AVPacket& pkt) const;

    // Readable from any thread without the lock.
    bool AbortRequest() const { return FAbortRequest.load(); }
    int NbPackets() const { return FNbPackets.load(); }
    int Size() const { return FSize.load(); }
    int Serial() const { return FSerial.load(); }
    AVPacket* FlushPkt() const { return FFlushPkt; }
    AVPacket* EofPkt() const { return FEofPkt; }

private:
    int Put_Private(AVPacket* pkt);  // caller holds FMutex and wakes the reader
    void ReleasePayload(AVPacket* pkt) const;
    void WakeReader(bool readerWaiting);
    TMyAVPacketList* NewNode();            // caller holds FMutex
    void FreeNode(TMyAVPacketList* node);  // caller holds FMutex

    static constexpr int kMaxFreeNodes = 1024;

    AVPacket* FFlushPkt;
    AVPacket* FEofPkt;
    TMyAVPacketList* FFirstPkt = nullptr;
    TMyAVPacketList* FLastPkt = nullptr;
    std::atomic<int> FSerial{0};
    std::atomic<int> FNbPackets{0};
    std::atomic<int> FSize{0};
    std::atomic<bool> FAbortRequest{true};
    std::mutex FMutex;
    std::condition_variable FCond;
    int FWaitingReaders = 0;                // under FMutex
    TMyAVPacketList* FFreeNodes = nullptr;  // under FMutex
    int FFreeCount = 0;
};
