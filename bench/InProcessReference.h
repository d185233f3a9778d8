#pragma once
// The same FFmpeg calls as the player's open and seek, with nothing else, timed in the
// benchmark's own process: the reference the player is measured against (the ffmpeg program's
// own start-up would dominate a comparison with it).

#include "client/player/FFmpeg.h"

#include <chrono>
#include <string>

namespace benchref {

// One input opened with its best video stream's decoder.
class Input {
public:
    // Opens the input and finds the stream information; Ok() tells whether it worked.
    explicit Input(const std::string& address) {
        if (avformat_open_input(&format_, address.c_str(), nullptr, nullptr) < 0) return;
        if (avformat_find_stream_info(format_, nullptr) < 0) return;
        const AVCodec* codec = nullptr;
        stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (stream_ < 0 || !codec) return;
        decoder_ = avcodec_alloc_context3(codec);
        if (!decoder_ || avcodec_parameters_to_context(decoder_, format_->streams[stream_]->codecpar) < 0) return;
        // Decoding threads as the player opens its decoders by default ("threads" "auto"): frame
        // threads hold back the first picture, and the reference must pay that as the player does.
        AVDictionary* options = nullptr;
        av_dict_set(&options, "threads", "auto", 0);
        const int opened = avcodec_open2(decoder_, codec, &options);
        av_dict_free(&options);
        if (opened < 0) return;
        ok_ = true;
    }
    ~Input() {
        avcodec_free_context(&decoder_);
        avformat_close_input(&format_);
    }
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    bool Ok() const { return ok_; }

    // Reads and decodes until the first picture; false at the end of the input or on an error.
    bool DecodeFirstPicture() {
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        bool got = false;
        while (!got && av_read_frame(format_, packet) >= 0) {
            if (packet->stream_index == stream_ && avcodec_send_packet(decoder_, packet) >= 0)
                got = avcodec_receive_frame(decoder_, frame) >= 0;
            av_packet_unref(packet);
        }
        av_frame_free(&frame);
        av_packet_free(&packet);
        return got;
    }

    // Seeks to the key frame at or before the target (as the player's default seek does) and
    // decodes the first picture after it.
    bool SeekAndDecode(double seconds) {
        const std::int64_t target = static_cast<std::int64_t>(seconds * AV_TIME_BASE);
        if (avformat_seek_file(format_, -1, INT64_MIN, target, INT64_MAX, 0) < 0) return false;
        avcodec_flush_buffers(decoder_);
        return DecodeFirstPicture();
    }

private:
    AVFormatContext* format_ = nullptr;
    AVCodecContext* decoder_ = nullptr;
    int stream_ = -1;
    bool ok_ = false;
};

// Seconds from opening the input to its first decoded picture, or a negative value on failure.
inline double OpenToFirstPicture(const std::string& address) {
    const auto began = std::chrono::steady_clock::now();
    Input input(address);
    if (!input.Ok() || !input.DecodeFirstPicture()) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

} // namespace benchref
