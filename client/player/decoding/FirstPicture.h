#pragma once
// The first picture after an open or a seek without waiting for a frame-threaded decoder: such a
// decoder gives no picture before each of its threads has been handed a packet (and its
// reordering delay has passed), one thread wake-up after the other. A second, single-threaded
// decoder of the same stream decodes the key frame that starts the serial on its own and gives
// it out at once; the frame-threaded decoder decodes it too, and that repeat is not given out.

#include "client/player/FFmpeg.h"

#include <cstdint>

class TFirstPicture {
public:
    // Takes over quick: an open single-threaded decoder of the stream.
    explicit TFirstPicture(AVCodecContext* quick);
    ~TFirstPicture();
    TFirstPicture(const TFirstPicture&) = delete;
    TFirstPicture& operator=(const TFirstPicture&) = delete;

    // A new serial begins (a flush): its first packet may be decoded here.
    void Arm();
    bool Armed() const { return armed_; }
    // The first packet with data of the serial: when it is a key frame, decodes it alone into
    // frame (time stamp: the best-effort one) and returns true. Disarms in every case.
    bool Decode(const AVPacket* pkt, AVFrame* frame);
    // A picture of the frame-threaded decoder: true when it is the one given out already, or one
    // to be shown before it (too late now).
    bool Repeats(const AVFrame* frame);

private:
    AVCodecContext* quick_;
    bool armed_ = true;
    bool watching_ = false;
    std::int64_t shown_pts_ = AV_NOPTS_VALUE;
};
