#pragma once
// The test movies made by make_media.sh, and an input opened on one of them.

#include "client/player/FFmpeg.h"

#include <cstdint>
#include <functional>
#include <string>

namespace playertest {

// A counted BGRA picture whose pixel (x, y) is pixel(x, y) (0xAARRGGBB); null when it cannot be
// allocated.
AVFrame* BgraPicture(int width, int height, const std::function<std::uint32_t(int, int)>& pixel);

// Path of a test movie: av.mp4, subtitles.mkv, mono22k.mp3, surround51.m4a, cover.mp3.
std::string MediaPath(const std::string& name);

// An opened input with its stream information read; throws std::runtime_error on failure.
class TestInput {
public:
    explicit TestInput(const std::string& name);
    ~TestInput();
    TestInput(const TestInput&) = delete;
    TestInput& operator=(const TestInput&) = delete;

    AVFormatContext* context() const { return context_; }
    // Index of the best stream of the type, -1 when there is none.
    int BestStream(AVMediaType type) const;
    // Reads the next packet of the stream into pkt (which must be blank); false at the end.
    bool ReadPacket(int stream, AVPacket* pkt);
    // A decoder context for the stream, opened with one thread unless told otherwise (threadCount
    // threads of threadType); the caller owns it.
    AVCodecContext* OpenDecoder(int stream, int threadCount = 1,
                                int threadType = FF_THREAD_FRAME) const;

private:
    AVFormatContext* context_ = nullptr;
};

}  // namespace playertest
