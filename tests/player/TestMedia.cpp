/*
 * Builds BGRA frames from a pixel callback and reads test movies through FFmpeg. A TestInput keeps
 * one format context from constructor to destructor; an index from BestStream goes to OpenDecoder
 * and ReadPacket. All ReadPacket calls share one read position, so packets of other streams passed
 * on the way are lost to later calls. SDL's dummy audio driver is chosen before the first test.
 */
#include "tests/player/TestMedia.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

namespace playertest {

AVFrame* BgraPicture(int width, int height, const std::function<std::uint32_t(int, int)>& pixel) {
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_BGRA;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame, 0) < 0) {
        av_frame_free(&frame);
        return nullptr;
    }
    for (int y = 0; y < height; ++y) {
        // Rows lie linesize bytes apart, which alignment can make more than width * 4: 10 pixels
        // take 40 bytes plus any padding.
        auto* row = reinterpret_cast<std::uint32_t*>(frame->data[0] + y * frame->linesize[0]);
        for (int x = 0; x < width; ++x) row[x] = pixel(x, y);
    }
    return frame;
}

namespace {

// Sound never reaches a device in the tests.
class SoundEnvironment : public testing::Environment {
public:
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

// Registered during static initialisation; GoogleTest then owns and deletes the object.
[[maybe_unused]] testing::Environment* const soundEnvironment =
    testing::AddGlobalTestEnvironment(new SoundEnvironment);

}  // namespace

std::string MediaPath(const std::string& name) {
    return std::string(TAVROLAN_PLAYER_MEDIA) + "/" + name;
}

TestInput::TestInput(const std::string& name) {
    const std::string path = MediaPath(name);
    if (avformat_open_input(&context_, path.c_str(), nullptr, nullptr) < 0) {
        throw std::runtime_error("cannot open " + path);
    }
    if (avformat_find_stream_info(context_, nullptr) < 0) {
        // The destructor does not run when the constructor throws, so the context is closed here.
        avformat_close_input(&context_);
        throw std::runtime_error("no stream information in " + path);
    }
}

TestInput::~TestInput() {
    avformat_close_input(&context_);
}

int TestInput::BestStream(AVMediaType type) const {
    const int index = av_find_best_stream(context_, type, -1, -1, nullptr, 0);
    return index < 0 ? -1 : index;
}

bool TestInput::ReadPacket(int stream, AVPacket* pkt) {
    while (av_read_frame(context_, pkt) >= 0) {
        if (pkt->stream_index == stream) {
            return true;
        }
        // The next read overwrites pkt, so without this the skipped packet's buffer would leak.
        av_packet_unref(pkt);
    }
    return false;
}

AVCodecContext* TestInput::OpenDecoder(int stream, int threadCount, int threadType) const {
    const AVStream* st = context_->streams[stream];
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    AVCodecContext* avctx = avcodec_alloc_context3(codec);
    // A null codec can still yield a context, so both are tested; freeing a null context is
    // harmless.
    if (!codec || !avctx || avcodec_parameters_to_context(avctx, st->codecpar) < 0) {
        avcodec_free_context(&avctx);
        throw std::runtime_error("no decoder");
    }
    avctx->pkt_timebase = st->time_base;
    // Threading must be set before avcodec_open2, which starts the workers.
    avctx->thread_count = threadCount;
    avctx->thread_type = threadType;
    if (avcodec_open2(avctx, codec, nullptr) < 0) {
        avcodec_free_context(&avctx);
        throw std::runtime_error("decoder does not open");
    }
    return avctx;
}

}  // namespace playertest
