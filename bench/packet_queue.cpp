// Put/get pairs per second between two threads: TAVPacketQueue against a plain mutex and
// condition-variable queue of AVPacket pointers, in one run. Target: within 1.5x of the plain
// queue.
#include "bench/BenchProgram.h"
#include "client/player/decoding/AVPacketQue.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Both values change only in main before the first thread starts, so the threads read them without
// a lock.
int packetCount = 300000;
int rounds = 5;

// An unbounded first-in, first-out queue that holds bare pointers and owns nothing: the caller
// keeps each packet alive until it has been taken out.
class PlainQueue {
public:
    void Put(AVPacket* pkt) {
        {
            std::lock_guard lock(mutex_);
            packets_.push_back(pkt);
        }
        // Notified after the lock is released, so that the woken consumer does not run straight
        // into a held mutex.
        cond_.notify_one();
    }
    AVPacket* Get() {
        std::unique_lock lock(mutex_);
        // The condition is tested before sleeping and after each wake-up, so an earlier Put is not
        // missed and a spurious wake-up never reaches front() on an empty deque.
        cond_.wait(lock, [this] { return !packets_.empty(); });
        AVPacket* pkt = packets_.front();
        packets_.pop_front();
        return pkt;
    }

private:
    std::mutex mutex_;
    std::condition_variable cond_;
    std::deque<AVPacket*> packets_;
};

// The consumer runs on the calling thread, and both sides must handle exactly packetCount packets
// or the wait never ends. Thread start and join are timed too; 300000 pairs in 0.1 s give 3000000.
template <typename Producer, typename Consumer>
double PairsPerSecond(Producer produce, Consumer consume) {
    const auto start = std::chrono::steady_clock::now();
    std::thread producer(produce);
    consume();
    producer.join();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return packetCount / elapsed.count();
}

double PlainRate() {
    PlainQueue queue;
    // Filled before the clock starts and never resized, so the queued pointers stay valid.
    std::vector<AVPacket> packets(packetCount, BlankPacket());
    long sum = 0;
    const double rate = PairsPerSecond(
        [&] {
            for (int i = 0; i < packetCount; ++i) {
                packets[static_cast<std::size_t>(i)].stream_index = i;
                queue.Put(&packets[static_cast<std::size_t>(i)]);
            }
        },
        [&] {
            for (int i = 0; i < packetCount; ++i) {
                sum += queue.Get()->stream_index;
            }
        });
    // Using the sum keeps the reads from being optimised away. It is 49995000 for 10000 packets.
    return sum > 0 ? rate : 0;
}

double PacketQueueRate() {
    TAVMarkerPackets markers;
    TAVPacketQueue queue(&markers.flush, &markers.eof);
    queue.Start();
    AVPacket first = BlankPacket();
    // Taken out before timing; left in, it would use up one of the consumer's counted Gets and the
    // last packet would stay queued.
    queue.Get(&first, 1);  // the flush marker
    long sum = 0;
    const double rate = PairsPerSecond(
        [&] {
            for (int i = 0; i < packetCount; ++i) {
                AVPacket pkt = BlankPacket();
                pkt.stream_index = i;
                queue.Put(&pkt);
            }
        },
        [&] {
            for (int i = 0; i < packetCount; ++i) {
                AVPacket pkt = BlankPacket();
                queue.Get(&pkt, 1);
                sum += pkt.stream_index;
            }
        });
    return sum > 0 ? rate : 0;
}

}  // namespace

int main(int argc, char** argv) {
    EndWithChildrenOnSignal();
    TBenchArguments args("bench_packet_queue",
                         "Put/get pairs per second between two threads: TAVPacketQueue against a "
                         "plain mutex and condition-variable queue; exits with 1 when it is more "
                         "than 1.5 times slower (not in the short form).",
                         {});
    args.Parse(argc, argv);
    if (args.Short()) {
        packetCount = 10000;
        rounds = 1;
    }
    double bestPlain = 0;
    double bestQueue = 0;
    for (int round = 0; round < rounds; ++round) {
        // The best round counts, since other load on the machine can only slow a round down.
        bestPlain = std::max(bestPlain, PlainRate());
        bestQueue = std::max(bestQueue, PacketQueueRate());
    }
    const double ratio = bestPlain / bestQueue;
    std::printf("plain mutex+condition queue: %.0f pairs/s\n", bestPlain);
    std::printf("TAVPacketQueue:              %.0f pairs/s\n", bestQueue);
    std::printf("ratio plain/TAVPacketQueue:  %.2f (target at most 1.5) %s\n", ratio,
                ratio <= 1.5 ? "ok" : "TOO SLOW");
    // The short form exits with 0 even after printing TOO SLOW, because || binds tighter than the
    // conditional.
    return ratio <= 1.5 || args.Short() ? 0 : 1;
}
