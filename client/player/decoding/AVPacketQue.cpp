/*
 * Links packets into a list under one mutex: Put appends at the tail, Get takes from the head, and
 * each node carries the serial in force when it was queued. Queuing the flush marker raises that
 * serial, so a reader can tell a packet from before the flush by comparing its serial with the
 * queue's. Start must come before the first Put, and after Abort both Put and Get fail until the
 * next Start. Emptied nodes go to a bounded free list for reuse.
 */
#include "client/player/decoding/AVPacketQue.h"

#include <cstdlib>

namespace {

// The address of each array is its marker's identity, so the two must stay distinct objects that
// live as long as the program.
std::uint8_t flushText[] = "FLUSH";
std::uint8_t eofText[] = "EOF";

AVPacket MarkerPacket(std::uint8_t* text) {
    AVPacket pkt = BlankPacket();
    pkt.data = text;
    pkt.size = 0;
    return pkt;
}

// The counters change only under the queue's lock; other threads only need whole values.
void Increase(std::atomic<int>& counter, int amount) {
    counter.store(counter.load(std::memory_order_relaxed) + amount, std::memory_order_relaxed);
}

// Compares addresses, not text. A null data pointer matches nothing, so the empty packet that asks
// for a drain is not taken for a marker.
bool SamePayload(const AVPacket& pkt, const AVPacket* marker) {
    return marker && pkt.data && pkt.data == marker->data;
}

}  // namespace

AVPacket BlankPacket() {
    AVPacket pkt{};
    pkt.pts = AV_NOPTS_VALUE;
    pkt.dts = AV_NOPTS_VALUE;
    pkt.pos = -1;
    pkt.time_base = AVRational{0, 1};
    return pkt;
}

TAVMarkerPackets::TAVMarkerPackets() : flush(MarkerPacket(flushText)), eof(MarkerPacket(eofText)) {}

TAVPacketQueue::TAVPacketQueue(AVPacket* FlushPkt, AVPacket* EofPkt)
    : FFlushPkt(FlushPkt), FEofPkt(EofPkt) {}

TAVPacketQueue::~TAVPacketQueue() {
    // Flush empties the packet list into the free list, or frees nodes beyond its limit, so the
    // loop below has only the free list to clear.
    Flush();
    while (TMyAVPacketList* node = FFreeNodes) {
        FFreeNodes = node->next;
        std::free(node);
    }
}

// Nodes are reused: the read thread allocates and the decoder thread frees, and memory handed
// between threads is slow in the allocator.
TMyAVPacketList* TAVPacketQueue::NewNode() {
    if (TMyAVPacketList* node = FFreeNodes) {
        FFreeNodes = node->next;
        --FFreeCount;
        return node;
    }
    // The memory is uninitialised, and a reused node holds old values: Put_Private has to set all
    // three fields.
    return static_cast<TMyAVPacketList*>(std::malloc(sizeof(TMyAVPacketList)));
}

void TAVPacketQueue::FreeNode(TMyAVPacketList* node) {
    if (FFreeCount >= kMaxFreeNodes) {
        std::free(node);
        return;
    }
    node->next = FFreeNodes;
    FFreeNodes = node;
    ++FFreeCount;
}

bool TAVPacketQueue::IsMarker(const AVPacket& pkt) const {
    return &pkt == FFlushPkt || &pkt == FEofPkt || SamePayload(pkt, FFlushPkt) ||
           SamePayload(pkt, FEofPkt);
}

void TAVPacketQueue::ReleasePayload(AVPacket* pkt) const {
    if (!IsMarker(*pkt)) {
        av_packet_unref(pkt);
    }
}

void TAVPacketQueue::Start() {
    bool wake = false;
    {
        std::lock_guard lock(FMutex);
        // Cleared first, because Put_Private refuses even the flush marker while it is set.
        FAbortRequest = false;
        wake = FFlushPkt && Put_Private(FFlushPkt) == 0 && FWaitingReaders > 0;
    }
    WakeReader(wake);
}

// After the lock is released, so the woken reader does not block on it at once; and only when a
// reader waits.
void TAVPacketQueue::WakeReader(bool readerWaiting) {
    if (readerWaiting) {
        FCond.notify_one();
    }
}

void TAVPacketQueue::Abort() {
    std::lock_guard lock(FMutex);
    FAbortRequest = true;
    FCond.notify_one();
}

int TAVPacketQueue::Put_Private(AVPacket* pkt) {
    if (FAbortRequest.load(std::memory_order_relaxed)) {
        return -1;
    }
    TMyAVPacketList* node = NewNode();
    if (!node) {
        return -1;
    }
    // Copies the record without taking a new buffer reference; that is why Put has to blank the
    // caller's record afterwards.
    node->pkt = *pkt;
    node->next = nullptr;
    if (pkt == FFlushPkt) {
        // Raised before the node takes its serial, so the marker belongs to the new one: from
        // serial 0, the first Start makes it 1 and its marker carries 1.
        Increase(FSerial, 1);
    }
    node->serial = FSerial.load(std::memory_order_relaxed);
    if (FLastPkt) {
        FLastPkt->next = node;
    } else {
        FFirstPkt = node;
    }
    FLastPkt = node;
    Increase(FNbPackets, 1);
    // A packet of 1000 bytes counts 1096 and an empty one 96; Get subtracts the same sum.
    Increase(FSize, node->pkt.size + kNodeOverhead);
    return 0;
}

int TAVPacketQueue::Put(AVPacket* pkt) {
    int result;
    bool wake = false;
    {
        std::lock_guard lock(FMutex);
        result = Put_Private(pkt);
        wake = result == 0 && FWaitingReaders > 0;
    }
    WakeReader(wake);
    if (result < 0) {
        ReleasePayload(pkt);
    } else if (pkt != FFlushPkt && pkt != FEofPkt) {
        // The queue owns the payload now; the caller's record must not point at it any more.
        *pkt = BlankPacket();
    }
    return result;
}

int TAVPacketQueue::put_nullpacket(int stream_index) {
    AVPacket pkt = BlankPacket();
    pkt.stream_index = stream_index;
    return Put(&pkt);
}

int TAVPacketQueue::Get(AVPacket* pkt, int block, int* Aserial) {
    std::unique_lock lock(FMutex);
    for (;;) {
        if (FAbortRequest.load(std::memory_order_relaxed)) {
            return -1;
        }
        if (TMyAVPacketList* node = FFirstPkt) {
            FFirstPkt = node->next;
            if (!FFirstPkt) {
                FLastPkt = nullptr;
            }
            Increase(FNbPackets, -1);
            Increase(FSize, -(node->pkt.size + kNodeOverhead));
            *pkt = node->pkt;
            if (Aserial) {
                *Aserial = node->serial;
            }
            FreeNode(node);
            return 1;
        }
        if (!block) {
            return -1;
        }
        // Counted under the lock, so a Put that follows knows it must notify. The loop tests both
        // the abort flag and the list again after each wake, spurious ones included.
        ++FWaitingReaders;
        FCond.wait(lock);
        --FWaitingReaders;
    }
}

void TAVPacketQueue::Flush() {
    std::lock_guard lock(FMutex);
    TMyAVPacketList* node = FFirstPkt;
    while (node) {
        // Read before FreeNode, which may free the node or overwrite its link.
        TMyAVPacketList* next = node->next;
        ReleasePayload(&node->pkt);
        FreeNode(node);
        node = next;
    }
    FFirstPkt = nullptr;
    FLastPkt = nullptr;
    FNbPackets.store(0, std::memory_order_relaxed);
    FSize.store(0, std::memory_order_relaxed);
}
