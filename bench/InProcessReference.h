#pragma once
// The same FFmpeg calls as the player's open and seek, with nothing else, timed in the
// benchmark's own process: the reference the player is measured against (the ffmpeg program's
// own start-up would dominate a comparison with it). It does the work the player cannot skip
// and nothing more: the player's choices of input format, options and decoding threads, and the
// conversion of the first picture to the 32-bit BGRA that the player's views are given.

#include "client/player/FFmpeg.h"
#include "client/player/engine/OpenChoices.h"

#include <chrono>
#include <string>

namespace benchref {

// One input opened with its best video stream's decoder.
class Input {
public:
    // Opens the input and finds the stream information; Ok() tells whether it worked. With
    // keyAlone the first picture is decoded as the player's single-threaded first-picture decoder
    // does it: one thread, the first video packet alone, drained at once (for comparison).
    explicit Input(const std::string& address, bool keyAlone = false) : key_alone_(keyAlone) {
        format_ = avformat_alloc_context();
        if (!format_) return;
        openchoices::PrepareInput(format_, address);
        AVDictionary* inputOptions = nullptr;
        openchoices::AddInputOption(&inputOptions, address);
        const int inputOpened = avformat_open_input(
            &format_, address.c_str(), openchoices::ImpliedFormat(address), &inputOptions);
        av_dict_free(&inputOptions);
        if (inputOpened < 0) return;
        if (avformat_find_stream_info(format_, nullptr) < 0) return;
        const AVCodec* codec = nullptr;
        stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (stream_ < 0 || !codec) return;
        decoder_ = avcodec_alloc_context3(codec);
        if (!decoder_ ||
            avcodec_parameters_to_context(decoder_, format_->streams[stream_]->codecpar) < 0)
            return;
        openchoices::PrepareVideoDecoder(decoder_, openchoices::IsLive(format_));
        // The decoder as the player opens it ("threads" "auto", slice threads only on a live
        // stream), so frame threads hold back the first picture of a file here. The player's own
        // single-threaded decode of that first key frame beside it is a step of its own, not
        // one of these calls, and is not repeated here: it is what the player gains on them.
        AVDictionary* options = nullptr;
        av_dict_set(&options, "threads", keyAlone ? "1" : "auto", 0);
        const int opened = avcodec_open2(decoder_, codec, &options);
        av_dict_free(&options);
        if (opened < 0) return;
        ok_ = true;
    }
    ~Input() {
        sws_freeContext(scaler_);
        av_frame_free(&shown_);
        avcodec_free_context(&decoder_);
        avformat_close_input(&format_);
    }
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    bool Ok() const { return ok_; }

    // Reads and decodes until the first picture and converts it to BGRA; false at the end of the
    // input or on an error.
    bool DecodeFirstPicture() {
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        bool got = false;
        if (key_alone_) avcodec_flush_buffers(decoder_);  // drained by the last picture
        while (!got && av_read_frame(format_, packet) >= 0) {
            if (packet->stream_index == stream_ && avcodec_send_packet(decoder_, packet) >= 0) {
                if (key_alone_) avcodec_send_packet(decoder_, nullptr);
                got = avcodec_receive_frame(decoder_, frame) >= 0;
            }
            av_packet_unref(packet);
        }
        if (got) got = ToBgra(frame);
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
    // The picture in the views' pixel format; the converter is made once and kept, as the
    // player keeps its filter graph while the pictures keep their size and format.
    bool ToBgra(const AVFrame* frame) {
        scaler_ = sws_getCachedContext(
            scaler_, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
            frame->width, frame->height, AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (!scaler_) return false;
        if (!shown_) shown_ = av_frame_alloc();
        if (!shown_) return false;
        av_frame_unref(shown_);
        shown_->format = AV_PIX_FMT_BGRA;
        shown_->width = frame->width;
        shown_->height = frame->height;
        if (av_frame_get_buffer(shown_, 0) < 0) return false;
        return sws_scale(scaler_, frame->data, frame->linesize, 0, frame->height, shown_->data,
                         shown_->linesize) > 0;
    }

    bool key_alone_ = false;
    AVFormatContext* format_ = nullptr;
    SwsContext* scaler_ = nullptr;
    AVFrame* shown_ = nullptr;
    AVCodecContext* decoder_ = nullptr;
    int stream_ = -1;
    bool ok_ = false;
};

// Seconds from opening the input to its first decoded picture, or a negative value on failure.
inline double OpenToFirstPicture(const std::string& address, bool keyAlone = false) {
    const auto began = std::chrono::steady_clock::now();
    Input input(address, keyAlone);
    if (!input.Ok() || !input.DecodeFirstPicture()) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

}  // namespace benchref
