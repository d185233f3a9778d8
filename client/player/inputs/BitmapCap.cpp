/*
 * Turns 32-bit QImages into a raw BGRA video stream for FFmpeg. Both formats share ReadHeader,
 * which finds the source by its handle, lets StartStream fix the picture and packet size, and
 * stores the state in the format context. Each successful read then copies one whole picture into
 * a new packet: ReadPacketBitmap takes the registered bitmap as it is at that moment,
 * ReadPacketSource polls a callback until a picture is ready. The size fixed by the header holds
 * for the whole stream, and a picture of another size makes the read fail.
 */
#include "client/player/inputs/BitmapCap.h"

#include "client/player/inputs/OwnInputs.h"
#include "client/player/pictures/AVBitmap.h"

#include <memory>

extern "C" {
#include <libavutil/parseutils.h>
#include <libavutil/time.h>
}

namespace {

constexpr int kCallbackPause = 20000;  // microseconds between calls of a source's callback

// One of the two pointers is set, depending on the format, and keeps its source alive as long as
// this state exists.
struct TBitmapCapState {
    std::shared_ptr<QImage> bitmap;           // "bmpcap"
    std::shared_ptr<TAVBitmapSource> source;  // "bmpcap2"
    int width = 0;
    int height = 0;
    int packetSize = 0;
};

bool Is32Bit(const QImage& image) {
    switch (image.format()) {
        case QImage::Format_ARGB32:
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32_Premultiplied:
            return true;
        default:
            return false;
    }
}

// Stream and packet size for a picture of the bitmap's size.
int StartStream(AVFormatContext* s, TBitmapCapState& state, const QImage& bitmap) {
    if (bitmap.isNull() || !Is32Bit(bitmap)) {
        return AVERROR(EINVAL);
    }
    state.width = bitmap.width();
    state.height = bitmap.height();
    // Alignment 1 means rows without padding: 640 × 480 gives 640 × 4 × 480 = 1228800 bytes.
    // Errors come back negative.
    state.packetSize = av_image_get_buffer_size(AV_PIX_FMT_BGRA, state.width, state.height, 1);
    if (state.packetSize <= 0) {
        return AVERROR(EINVAL);
    }
    AVStream* st = NewWallClockStream(s);
    if (!st) {
        return AVERROR(ENOMEM);
    }
    AVCodecParameters* par = st->codecpar;
    par->codec_type = AVMEDIA_TYPE_VIDEO;
    par->codec_id = AV_CODEC_ID_RAWVIDEO;
    par->codec_tag = 0;
    par->bits_per_coded_sample = 32;
    par->format = AV_PIX_FMT_BGRA;
    par->width = state.width;
    par->height = state.height;
    // FFmpeg reads "ntsc" as 30000/1001 pictures a second. The rate is nominal, since FinishPacket
    // stamps packets from the clock.
    av_parse_video_rate(&st->avg_frame_rate, "ntsc");
    return 0;
}

int ReadHeader(AVFormatContext* s, bool withSource) {
    auto state = std::make_unique<TBitmapCapState>();
    const int handle = FormatSourceHandle(s);
    std::shared_ptr<QImage> bitmap;
    if (withSource) {
        state->source =
            TSourceRegistry::Instance().Get<TAVBitmapSource>(TSourceKind::BitmapSource, handle);
        // ReadPacketSource calls the callback without testing it, so a record without one is
        // refused here.
        if (!state->source || !state->source->Callback) {
            return AVERROR(EIO);
        }
        bitmap = state->source->Bitmap;
    } else {
        bitmap = state->bitmap =
            TSourceRegistry::Instance().Get<QImage>(TSourceKind::Bitmap, handle);
    }
    if (!bitmap) {
        return AVERROR(EIO);
    }
    int ret = 0;
    if (withSource) {
        ret = StartStream(s, *state, *bitmap);
    } else {
        // The program may be drawing into a registered bitmap, so its size and format are read
        // under the lock. The source's Bitmap serves as a size pattern and is read without it.
        std::lock_guard lock(BitmapCapLock());
        ret = StartStream(s, *state, *bitmap);
    }
    if (ret < 0) {
        return ret;
    }
    FormatState<TBitmapCapState>(s) = state.release();
    return 0;
}

int ReadHeaderBitmap(AVFormatContext* s) {
    return ReadHeader(s, false);
}
int ReadHeaderSource(AVFormatContext* s) {
    return ReadHeader(s, true);
}

// A picture of another size than the header's would overrun the packet or the bitmap.
bool SameSize(const TBitmapCapState& state, const QImage& bitmap) {
    return bitmap.width() == state.width && bitmap.height() == state.height && Is32Bit(bitmap);
}

int FinishPacket(AVPacket* pkt, int size) {
    pkt->pts = pkt->dts = av_gettime();
    pkt->stream_index = 0;
    // A raw picture depends on no other, so decoding can start at each packet.
    pkt->flags |= AV_PKT_FLAG_KEY;
    return size;
}

int ReadPacketBitmap(AVFormatContext* s, AVPacket* pkt) {
    TBitmapCapState& state = *FormatState<TBitmapCapState>(s);
    {
        // Size check and copy share one lock, so a program that changes the bitmap under the same
        // lock cannot resize it between them.
        std::lock_guard lock(BitmapCapLock());
        if (!SameSize(state, *state.bitmap)) {
            av_log(s, AV_LOG_ERROR, "The bitmap was resized since the stream began\n");
            return AVERROR(EINVAL);
        }
        if (av_new_packet(pkt, state.packetSize) < 0) {
            return AVERROR(EIO);
        }
        CopyBitmapToBuffer(pkt->data, *state.bitmap, state.width, state.height);
    }
    return FinishPacket(pkt, state.packetSize);
}

int ReadPacketSource(AVFormatContext* s, AVPacket* pkt) {
    TBitmapCapState& state = *FormatState<TBitmapCapState>(s);
    const TAVBitmapSource& source = *state.source;
    const QImage* picture = nullptr;
    bool done = false;
    for (;;) {
        // Cleared before each call, so a pointer left from an earlier round is not taken for the
        // finished picture; a null one is caught after the loop.
        picture = nullptr;
        source.Callback(source.UserValue, &picture, &done);
        if (done) {
            break;
        }
        // Tested after done, so a picture that is ready is still delivered while the player
        // closes.
        if (Interrupted(s->interrupt_callback)) {
            return AVERROR_EXIT;  // the player closes: no waiting for the next picture
        }
        av_usleep(kCallbackPause);
    }
    if (!picture || !SameSize(state, *picture)) {
        av_log(s, AV_LOG_ERROR, "The bitmap source gave a picture of another size\n");
        return AVERROR(EINVAL);
    }
    if (av_new_packet(pkt, state.packetSize) < 0) {
        return AVERROR(EIO);
    }
    // The packet gets its own copy; the source's pointer is not kept beyond this read.
    CopyBitmapToBuffer(pkt->data, *picture, state.width, state.height);
    return FinishPacket(pkt, state.packetSize);
}

const AVInputFormat bmpcapFormat =
    MakeOwnFormat<TBitmapCapState>("bmpcap", &ReadHeaderBitmap, &ReadPacketBitmap);
const AVInputFormat bmpcap2Format =
    MakeOwnFormat<TBitmapCapState>("bmpcap2", &ReadHeaderSource, &ReadPacketSource);

}  // namespace

std::mutex& BitmapCapLock() {
    // Created on the first call, which C++ makes thread-safe, so it exists even for callers that
    // run during static initialisation.
    static std::mutex lock;
    return lock;
}

void RegisterBitmapFormats() {
    RegisterOwnFormat(&bmpcapFormat);
    RegisterOwnFormat(&bmpcap2Format);
}
