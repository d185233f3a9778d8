// The media library's own input formats: bitmaps the program draws and ALAC frames it queues.
#include "client/player/engine/AVPlayer.h"
#include "client/player/engine/avlib.h"
#include "client/player/inputs/AirAudio.h"
#include "client/player/inputs/BitmapCap.h"
#include "client/player/inputs/OwnInputs.h"
#include "client/player/view/UiDispatcher.h"
#include "tests/player/PlayerProbe.h"

#include "tests/player/TestMedia.h"
#include "tests/player/Waits.h"

extern "C" {
#include <libavutil/intreadwrite.h>
}

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// An input of one of our formats over a source handle; closed at the end of the scope.
class FormatInput {
public:
    // The context is allocated by hand because the interrupt callback has to be in place before
    // the open, which may itself block on a source that gives nothing.
    FormatInput(const char* format, int handle) {
        ic = avformat_alloc_context();
        ic->interrupt_callback.callback = &FormatInput::PastDeadline;
        ic->interrupt_callback.opaque = this;
        // The decimal handle stands where a URL would, and the format is named outright, so
        // nothing is probed. When the open fails, the library frees the context and sets ic to
        // null; opened keeps the error code for the test.
        opened = avformat_open_input(&ic, std::to_string(handle).c_str(), FindOwnFormat(format),
                                     nullptr);
    }
    // Also right after a failed open, because avformat_close_input accepts a pointer to null.
    ~FormatInput() { avformat_close_input(&ic); }
    FormatInput(const FormatInput&) = delete;
    FormatInput& operator=(const FormatInput&) = delete;

    // No read waits longer than this for a source that gives nothing.
    static int PastDeadline(void* self) {
        // A non-zero answer makes the library give up its blocking call. The deadline is read
        // afresh at each call, so a test can shorten it on an input that is already open.
        return std::chrono::steady_clock::now() > static_cast<FormatInput*>(self)->deadline ? 1 : 0;
    }

    // Null after a failed open, so a test must assert that opened is 0 before it looks at the
    // streams.
    AVFormatContext* ic = nullptr;
    int opened = -1;
    // The five seconds count from construction and cover the open and all later reads together,
    // not each read. The default is set before the constructor body runs, so the callback finds it
    // during the open.
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + 5s;
};

// Decodes one packet with a decoder made from the stream's parameters; null when it gives none.
AVFrame* DecodeOne(const AVCodecParameters* par, AVPacket* pkt) {
    AVCodecContext* avctx = avcodec_alloc_context3(nullptr);
    avcodec_parameters_to_context(avctx, par);
    AVFrame* frame = av_frame_alloc();
    // The conditions stop at the first failure, and av_frame_free also nulls the pointer, which is
    // how null gets returned. The decoder is not flushed, so this suits only codecs that give a
    // picture for a packet at once, as raw video does.
    if (avcodec_open2(avctx, avcodec_find_decoder(par->codec_id), nullptr) < 0 ||
        avcodec_send_packet(avctx, pkt) < 0 || avcodec_receive_frame(avctx, frame) < 0) {
        av_frame_free(&frame);
    }
    avcodec_free_context(&avctx);
    return frame;
}

// Gives neighbouring pixels different values, so a shifted row or swapped channels show up in a
// comparison. At 64x48 red reaches 252, green 235 and alpha falls to 192, so only blue needs the
// mask to stay within a byte.
std::shared_ptr<QImage> Pattern(int width, int height) {
    auto image = std::make_shared<QImage>(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image->setPixel(x, y, qRgba(x * 4, y * 5, (x * 7 + y) & 255, 255 - x));
        }
    }
    return image;
}

// Compares row by row because the frame's linesize may differ from width * 4. BGRA bytes match the
// memory layout of a 32-bit QImage on a little-endian machine, and the fourth byte, alpha, is
// compared too. A null frame counts as unequal, so the result of DecodeOne can be passed straight
// in.
bool FrameEqualsImage(const AVFrame* frame, const QImage& image) {
    if (!frame || frame->format != AV_PIX_FMT_BGRA || frame->width != image.width() ||
        frame->height != image.height()) {
        return false;
    }
    for (int y = 0; y < image.height(); ++y) {
        if (std::memcmp(frame->data[0] + y * frame->linesize[0], image.constScanLine(y),
                        static_cast<std::size_t>(image.width()) * 4) != 0) {
            return false;
        }
    }
    return true;
}

// Base fixture that remembers the handles a test registers. They are unregistered in the
// destructor, which runs after the test body's locals are gone, so an input declared in the body
// is closed before its source leaves the registry.
class OwnFormats : public testing::Test {
protected:
    void SetUp() override { LoadFFmpegLibraries(); }
    ~OwnFormats() override {
        for (const int h : handles) TSourceRegistry::Instance().Unregister(h);
    }
    // Registers a source under the given kind and notes the handle for the destructor, so a test
    // need not unregister it, even when an assertion ends it early.
    template <class T>
    int Register(TSourceKind kind, std::shared_ptr<T> source) {
        handles.push_back(TSourceRegistry::Instance().Add(kind, std::move(source)));
        return handles.back();
    }
    std::vector<int> handles;
};

// ---- bitmaps ----

TEST_F(OwnFormats, BitmapPacketDecodesToTheBitmapExactly) {
    const auto bitmap = Pattern(64, 48);
    FormatInput input("bmpcap", Register(TSourceKind::Bitmap, bitmap));
    ASSERT_EQ(input.opened, 0);
    ASSERT_EQ(input.ic->nb_streams, 1u);
    const AVStream* st = input.ic->streams[0];
    EXPECT_EQ(st->codecpar->codec_id, AV_CODEC_ID_RAWVIDEO);
    EXPECT_EQ(st->codecpar->bits_per_coded_sample, 32);
    EXPECT_EQ(st->avg_frame_rate.num, 30000);
    EXPECT_EQ(st->avg_frame_rate.den, 1001);
    // Time stamps count microseconds, unlike the frame rate of 30000/1001, which is about 29.97
    // pictures a second.
    EXPECT_EQ(st->time_base.den, 1000000);
    AVPacket* pkt = av_packet_alloc();
    ASSERT_GE(av_read_frame(input.ic, pkt), 0);
    // Rows are packed without padding: 64 * 48 * 4 = 12288 bytes.
    EXPECT_EQ(pkt->size, 64 * 48 * 4);
    EXPECT_GT(pkt->pts, 0);
    AVFrame* frame = DecodeOne(st->codecpar, pkt);
    EXPECT_TRUE(FrameEqualsImage(frame, *bitmap));
    av_frame_free(&frame);
    av_packet_free(&pkt);
}

TEST_F(OwnFormats, BitmapResizedSinceTheHeaderIsRefused) {
    const auto bitmap = Pattern(64, 48);
    FormatInput input("bmpcap", Register(TSourceKind::Bitmap, bitmap));
    ASSERT_EQ(input.opened, 0);
    AVPacket* pkt = av_packet_alloc();
    // A first good read shows that the input worked at the header's size, so the later refusals
    // come from the resize alone.
    ASSERT_GE(av_read_frame(input.ic, pkt), 0);
    av_packet_unref(pkt);
    for (const QSize size : {QSize(128, 96), QSize(32, 24)}) {  // larger and smaller
        {
            // The new picture is assigned into the same QImage the registered source points to,
            // under the capture lock, so the open input meets the new size at its next read.
            std::lock_guard lock(BitmapCapLock());
            *bitmap = QImage(size, QImage::Format_RGB32);
        }
        // Both sizes differ from the 64x48 of the header, one above and one below it. A packet of
        // another size would not fit the stream parameters a decoder was made from.
        EXPECT_EQ(av_read_frame(input.ic, pkt), AVERROR(EINVAL)) << size.width();
    }
    av_packet_free(&pkt);
}

TEST_F(OwnFormats, BitmapFormatsRefuseAddressesOfNoLiveSource) {
    // A live handle of another kind: the lookup has to go by kind as well as by number.
    const int region = Register(TSourceKind::Region, std::make_shared<int>(0));
    const int indexed =
        Register(TSourceKind::Bitmap, std::make_shared<QImage>(8, 8, QImage::Format_Indexed8));
    for (const char* format : {"bmpcap", "bmpcap2"}) {
        // The number lies far above the handles given out here. Each FormatInput is a temporary,
        // closed at the end of its statement.
        EXPECT_EQ(FormatInput(format, 999999).opened, AVERROR(EIO)) << format;
        EXPECT_EQ(FormatInput(format, region).opened, AVERROR(EIO)) << format;
    }
    // Here the handle and its kind are right and only the pixel format is wrong, hence EINVAL and
    // not EIO.
    EXPECT_EQ(FormatInput("bmpcap", indexed).opened, AVERROR(EINVAL));  // only 32-bit pictures
}

// Reached by the callback through UserValue as a plain pointer, so it has to outlive the input
// that calls it. The test declares it before the input for that reason.
struct SourceState {
    int calls = 0;
    std::shared_ptr<QImage> picture;
};

// Answers twice with done false and a null bitmap, then with the picture. The pointer handed out
// is borrowed: the state keeps the ownership.
void NextPicture(void* user, const QImage** bitmap, bool* done) {
    auto* state = static_cast<SourceState*>(user);
    *done = ++state->calls >= 3;  // ready at the third call
    *bitmap = *done ? state->picture.get() : nullptr;
}

TEST_F(OwnFormats, BitmapSourceWaitsForItsPictureAndChecksItsSize) {
    // A positive expected is the packet size of a good read, 40 * 30 * 4 = 4800; a negative one is
    // the error the read must return.
    struct Case {
        const char* name;
        QSize pictureSize;
        int expected;
    } cases[] = {{"SameSize", {40, 30}, 40 * 30 * 4}, {"OtherSize", {41, 30}, AVERROR(EINVAL)}};
    for (const auto& c : cases) {
        SourceState state;
        state.picture = Pattern(c.pictureSize.width(), c.pictureSize.height());
        auto source = std::make_shared<TAVBitmapSource>();
        // This bitmap gives the stream its size when the input is opened; the pixels come later
        // from the callback. The second case is a single column wider, 41 against 40.
        source->Bitmap = std::make_shared<QImage>(40, 30, QImage::Format_RGB32);
        source->Callback = &NextPicture;
        source->UserValue = &state;
        FormatInput input("bmpcap2", Register(TSourceKind::BitmapSource, source));
        ASSERT_EQ(input.opened, 0) << c.name;
        AVPacket* pkt = av_packet_alloc();
        const auto began = std::chrono::steady_clock::now();
        // av_read_frame returns 0 on success and not a size, so a positive expectation is turned
        // into 0 here.
        EXPECT_EQ(av_read_frame(input.ic, pkt), c.expected > 0 ? 0 : c.expected) << c.name;
        // Exactly three calls also means that opening the input did not use up a call.
        EXPECT_EQ(state.calls, 3) << c.name;
        EXPECT_GE(std::chrono::steady_clock::now() - began, 40ms) << c.name;  // two pauses of 20 ms
        if (c.expected > 0) {
            EXPECT_EQ(pkt->size, c.expected);
            AVFrame* frame = DecodeOne(input.ic->streams[0]->codecpar, pkt);
            // Compared with the callback's picture and not with source->Bitmap, which proves where
            // the pixels came from.
            EXPECT_TRUE(FrameEqualsImage(frame, *state.picture)) << c.name;
            av_frame_free(&frame);
        }
        av_packet_free(&pkt);
    }
}

// ---- ALAC frames from a queue ----

// The twelve parameters as a sender of ALAC frames states them, from a decoder configuration.
std::string ParametersOf(const std::uint8_t* cookie, int payloadType, int bitDepth = -1) {
    const std::uint8_t* c = cookie + 12;  // after size, tag and version
    const auto n = [](std::uint32_t v) { return std::to_string(v); };
    // Walks the 24 bytes of the configuration, whose numbers are big-endian. With payload type 96,
    // a stereo 16-bit file at 44100 Hz gives a text such as "96 4096 0 16 40 10 14 2 255 0 0
    // 44100". A bitDepth of 0 or more replaces the file's own, which lets a test state a wrong
    // one.
    return n(payloadType) + " " + n(AV_RB32(c)) + " " + n(c[4]) + " " +
           n(bitDepth < 0 ? c[5] : bitDepth) + " " + n(c[6]) + " " + n(c[7]) + " " + n(c[8]) + " " +
           n(c[9]) + " " + n(AV_RB16(c + 10)) + " " + n(AV_RB32(c + 12)) + " " +
           n(AV_RB32(c + 16)) + " " + n(AV_RB32(c + 20));
}

// Interleaved 16-bit samples of a planar 16-bit frame.
void AppendInterleaved(const AVFrame* frame, std::vector<std::uint8_t>& out) {
    // Takes one sample from each channel in turn, so stereo comes out as L0 R0 L1 R1. The format
    // is not checked: the step of two bytes is right only for planar 16-bit frames.
    const int channels = frame->ch_layout.nb_channels;
    for (int i = 0; i < frame->nb_samples; ++i) {
        for (int ch = 0; ch < channels; ++ch) {
            const auto* plane = reinterpret_cast<const std::uint8_t*>(frame->extended_data[ch]);
            out.insert(out.end(), plane + i * 2, plane + i * 2 + 2);
        }
    }
}

// Reads a real ALAC file once and keeps its packets, its decoder configuration and the decoded
// sound. The tests send the same packets through the "air" format and compare what comes out with
// that sound.
class AirFormat : public OwnFormats {
protected:
    void SetUp() override {
        // The base loads the FFmpeg libraries, which has to come before the file is opened.
        OwnFormats::SetUp();
        input = std::make_unique<playertest::TestInput>("alac.m4a");
        stream = input->BestStream(AVMEDIA_TYPE_AUDIO);
        ASSERT_GE(stream, 0);
        // Borrowed from the stream parameters, not copied, so it is valid only as long as input
        // lives.
        cookie = input->context()->streams[stream]->codecpar->extradata;
        ASSERT_EQ(input->context()->streams[stream]->codecpar->extradata_size, 36);
        // The file's packets, and what its own decoder makes of them.
        AVCodecContext* decoder = input->OpenDecoder(stream);
        AVPacket* pkt = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        while (input->ReadPacket(stream, pkt)) {
            // The clone holds its own reference to the data, so it outlives the unref below. The
            // packets vector owns it until TearDown.
            AVPacket* copy = av_packet_clone(pkt);
            packets.push_back(copy);
            avcodec_send_packet(decoder, pkt);
            while (avcodec_receive_frame(decoder, frame) == 0) AppendInterleaved(frame, expected);
            av_packet_unref(pkt);
        }
        av_frame_free(&frame);
        av_packet_free(&pkt);
        avcodec_free_context(&decoder);
        // Keeps the comparisons from passing on an empty or nearly empty file. A fatal failure in
        // SetUp also skips the test body.
        ASSERT_GT(packets.size(), 10u);
    }
    void TearDown() override {
        // Taken by reference so that the entry in the vector is nulled together with the packet.
        for (AVPacket*& p : packets) av_packet_free(&p);
    }
    // A started queue holding every packet of the file.
    std::shared_ptr<TAVPacketQueue> FilledQueue() {
        auto queue = std::make_shared<TAVPacketQueue>(&markers.flush, &markers.eof);
        queue->Start();
        for (const AVPacket* p : packets) {
            // The queue is fed from a clone, so the fixture's packets stay whole and a test can
            // fill several queues from them.
            AVPacket* copy = av_packet_clone(p);
            queue->Put(copy);
            av_packet_free(&copy);
        }
        return queue;
    }

    std::unique_ptr<playertest::TestInput> input;
    int stream = -1;
    const std::uint8_t* cookie = nullptr;
    std::vector<AVPacket*> packets;
    std::vector<std::uint8_t> expected;
    TAVMarkerPackets markers;
};

TEST_F(AirFormat, ConfigurationMatchesTheEncodersOwn) {
    // A round trip: the 36 bytes become text, are parsed, and must be built again byte for byte,
    // including the 12 bytes in front that the text does not carry.
    const auto parsed = ParseAlacParameters(ParametersOf(cookie, 96));
    ASSERT_TRUE(parsed.has_value());
    auto made = AlacExtradata(*parsed);
    EXPECT_EQ(std::vector<std::uint8_t>(made.begin(), made.end()),
              std::vector<std::uint8_t>(cookie, cookie + 36));
    // Besides the empty text: eleven numbers, thirteen numbers, a last field that is no number,
    // and 4294967296, one more than 32 bits can hold.
    for (const char* text :
         {"", "96 4096 0 16 40 10 14 2 255 0 0", "96 4096 0 16 40 10 14 2 255 0 0 44100 1",
          "96 4096 0 16 40 10 14 2 255 0 0 x", "96 4096 0 16 40 10 14 2 255 0 0 4294967296"}) {
        EXPECT_FALSE(ParseAlacParameters(text).has_value()) << text;
    }
}

TEST_F(AirFormat, HeaderRefusesAnotherPayloadTypeAndBitDepth) {
    struct Case {
        int payloadType;
        int bitDepth;
        int expected;
    } cases[] = {{96, -1, 0}, {97, -1, -1}, {96, 20, -1}, {96, 12, -1}};
    for (const auto& c : cases) {
        auto source = std::make_shared<TAVAirSource>();
        source->Parameters = ParametersOf(cookie, c.payloadType, c.bitDepth);
        // The queue is full in the refused cases too, so a refusal can come only from the
        // parameters and not from a lack of data.
        source->Queue = FilledQueue();
        FormatInput air("air", Register(TSourceKind::Audio, source));
        EXPECT_EQ(air.opened, c.expected) << source->Parameters;
    }
}

TEST_F(AirFormat, QueuedFramesDecodeBitExact) {
    auto source = std::make_shared<TAVAirSource>();
    source->Parameters = ParametersOf(cookie, 96);
    source->Queue = FilledQueue();
    FormatInput air("air", Register(TSourceKind::Audio, source));
    ASSERT_EQ(air.opened, 0);
    const AVCodecParameters* par = air.ic->streams[0]->codecpar;
    EXPECT_EQ(par->codec_id, AV_CODEC_ID_ALAC);
    EXPECT_EQ(par->sample_rate, 44100);
    EXPECT_EQ(par->ch_layout.nb_channels, 2);
    EXPECT_EQ(par->extradata_size, 36);

    AVCodecContext* decoder = avcodec_alloc_context3(nullptr);
    // Built from the parameters the input made, not from the file's, so a wrong configuration
    // would show in the decoded sound.
    avcodec_parameters_to_context(decoder, par);
    ASSERT_EQ(avcodec_open2(decoder, avcodec_find_decoder(AV_CODEC_ID_ALAC), nullptr), 0);
    std::vector<std::uint8_t> decoded;
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Reads exactly as many packets as were queued; one more read would wait on the empty queue.
    for (std::size_t i = 0; i < packets.size(); ++i) {
        ASSERT_GE(av_read_frame(air.ic, pkt), 0) << i;
        avcodec_send_packet(decoder, pkt);
        while (avcodec_receive_frame(decoder, frame) == 0) AppendInterleaved(frame, decoded);
        av_packet_unref(pkt);
    }
    // A null packet flushes the decoder, which then gives up frames it still holds.
    avcodec_send_packet(decoder, nullptr);
    while (avcodec_receive_frame(decoder, frame) == 0) AppendInterleaved(frame, decoded);
    // Compared as a bool so that a failure prints the two sizes and not the whole sound.
    EXPECT_TRUE(decoded == expected) << decoded.size() << " of " << expected.size();
    // The queue is empty now: the next read waits, until the caller gives up.
    air.deadline = std::chrono::steady_clock::now() + 100ms;
    EXPECT_LT(av_read_frame(air.ic, pkt), 0);
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&decoder);
}

TEST_F(AirFormat, PlayerPlaysTheQueuedSoundBitExact) {
    UsePlatformUiDispatcher();
    auto source = std::make_shared<TAVAirSource>();
    source->Parameters = ParametersOf(cookie, 96);
    source->Queue = FilledQueue();
    const int handle = Register(TSourceKind::Audio, source);
    std::mutex heardMutex;
    std::vector<std::uint8_t> heard;
    TAVPlayer player;
    // The buffers may arrive on another thread than the test's, so each access to heard takes the
    // mutex.
    player.OnAudioBuffer = [&](TAVPlayer*, std::uint8_t* buf, int size) {
        std::lock_guard lock(heardMutex);
        heard.insert(heard.end(), buf, buf + size);
    };
    // Declared after the player and the buffers the callback writes to, so even an early return
    // closes the movie while they still exist.
    playertest::AtScopeEnd close([&] { player.CloseMovie(); });
    player.SetInputFormat("air");
    // Frame threads would hold the last frames back until more come: the queue ends here.
    player.Options().push_back("threads=1");
    ASSERT_NO_THROW(player.OpenMovie(std::to_string(handle), false, true));
    // The rate and sample format must equal the file's own, otherwise the sound would be converted
    // and a bit-exact comparison would mean nothing.
    ASSERT_EQ(TAVPlayerProbe::SoundTarget(player).freq, 44100);
    ASSERT_EQ(TAVPlayerProbe::SoundTarget(player).fmt, AV_SAMPLE_FMT_S16);
    EXPECT_TRUE(playertest::PumpUntil(
        [&] {
            std::lock_guard lock(heardMutex);
            return heard.size() >= expected.size();
        },
        10000ms));
    player.CloseMovie();  // the read waits on the empty queue: the close must end it
    std::lock_guard lock(heardMutex);
    // The player may have delivered more than the file holds by now, so only the first
    // expected.size() bytes are compared. They must start with the very first sample.
    ASSERT_GE(heard.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), heard.begin()));
}

}  // namespace
