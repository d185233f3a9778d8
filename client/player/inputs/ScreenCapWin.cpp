/*
 * Captures a rectangle of the X root window as raw video, one image per packet. ReadHeader finds
 * the region by the handle in the address, checks it, connects to the display and describes the
 * stream; only then does the state go into the format context, where ReadPacket uses it. The
 * region is read once, so later changes to it do not affect a running capture. The state owns the
 * connection, and CloseFormatState frees both when the format is closed.
 */
#include "client/player/inputs/ScreenCapWin.h"

#include "client/player/inputs/OwnInputs.h"

extern "C" {
#include <libavutil/parseutils.h>
#include <libavutil/time.h>
}

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct TScreenCapState {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    int left = 0, top = 0, width = 0, height = 0;
    int packetSize = 0;

    // xcb_connect returns an object even when it fails, and that too needs xcb_disconnect, so
    // Connect can simply return on an error and leave the cleanup to the state's owner.
    ~TScreenCapState() {
        if (connection) {
            xcb_disconnect(connection);
        }
    }
};

const xcb_screen_t* ScreenNumber(xcb_connection_t* connection, int number) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Counts number down while walking the screens: for 1 the first screen is passed and the
    // second returned. A number beyond the last screen gives null.
    for (; it.rem; --number, xcb_screen_next(&it)) {
        if (number == 0) {
            return it.data;
        }
    }
    return nullptr;
}

// Z-pixmap images of the root window come as 32-bit little-endian pixels (BGR0) only with a
// 24- or 32-bit visual; anything else this format does not read.
bool HasBgr0Pixels(xcb_connection_t* connection, const xcb_screen_t* screen) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) {
        return false;
    }
    xcb_format_iterator_t it = xcb_setup_pixmap_formats_iterator(setup);
    for (; it.rem; xcb_format_next(&it)) {
        // The first format with the root's depth decides. Depth 24 stored in 32 bits per pixel is
        // accepted; depth 24 packed into 24 bits is refused.
        if (it.data->depth == screen->root_depth) {
            return it.data->bits_per_pixel == 32 &&
                   (screen->root_depth == 24 || screen->root_depth == 32);
        }
    }
    return false;
}

int Connect(AVFormatContext* s, TScreenCapState& state) {
    int number = 0;
    // The null name selects the display from the environment, and number receives its preferred
    // screen.
    state.connection = xcb_connect(nullptr, &number);
    if (xcb_connection_has_error(state.connection)) {
        av_log(s, AV_LOG_ERROR, "No display to capture\n");
        return AVERROR(EIO);
    }
    const xcb_screen_t* screen = ScreenNumber(state.connection, number);
    if (!screen) {
        return AVERROR(EIO);
    }
    // The X server refuses an image request that reaches beyond the root window. On a screen 1920
    // wide, a region 1280 wide at left 800 would end at 2080 and is rejected. ReadHeader has
    // already bounded the values, so the sums cannot overflow.
    if (state.width + state.left > screen->width_in_pixels ||
        state.height + state.top > screen->height_in_pixels) {
        av_log(s, AV_LOG_ERROR, "Specified size greater than Desktop size.\n");
        return AVERROR(EIO);
    }
    if (!HasBgr0Pixels(state.connection, screen)) {
        av_log(s, AV_LOG_ERROR, "The display's pixel format cannot be captured\n");
        return AVERROR(EIO);
    }
    state.root = screen->root;
    return 0;
}

int ReadHeader(AVFormatContext* s) {
    const auto region = TSourceRegistry::Instance().Get<TAVCaptureRegion>(TSourceKind::Region,
                                                                          FormatSourceHandle(s));
    // An address that holds no handle gives -1, which the registry never hands out, so this check
    // covers it as well as an unknown handle or one of another kind.
    if (!region) {
        return AVERROR(EIO);
    }
    auto state = std::make_unique<TScreenCapState>();
    state->width = region->Width();
    state->height = region->Height();
    state->left = region->Left();
    state->top = region->Top();
    // X requests carry 16-bit origins and sizes.
    if (state->width <= 0 || state->height <= 0 || state->left < 0 || state->top < 0 ||
        state->width > 65535 || state->height > 65535 || state->left > 32767 ||
        state->top > 32767) {
        av_log(s, AV_LOG_ERROR, "The capture region must lie on the desktop and have a size\n");
        return AVERROR(EINVAL);
    }
    if (const int connected = Connect(s, *state); connected < 0) {
        return connected;
    }
    // Alignment 1 means rows without padding, four bytes per pixel: 100 by 50 pixels make 20000
    // bytes.
    state->packetSize = av_image_get_buffer_size(AV_PIX_FMT_BGR0, state->width, state->height, 1);
    if (state->packetSize <= 0) {
        return AVERROR(EINVAL);
    }
    AVStream* st = NewWallClockStream(s);
    if (!st) {
        return AVERROR(ENOMEM);
    }
    AVCodecParameters* par = st->codecpar;
    par->codec_type = AVMEDIA_TYPE_VIDEO;
    par->codec_id = AV_CODEC_ID_RAWVIDEO;
    par->bits_per_coded_sample = 32;
    par->format = AV_PIX_FMT_BGR0;  // rows top-down: no "BottomUp" marker for the decoder
    par->width = state->width;
    par->height = state->height;
    // Declares 30000/1001 frames per second. ReadPacket does not wait to keep that rate; the real
    // timing is in the packets' time stamps.
    av_parse_video_rate(&st->avg_frame_rate, "ntsc");
    // Released last: until here each error return frees the state and its connection through the
    // unique_ptr.
    FormatState<TScreenCapState>(s) = state.release();
    return 0;
}

int ReadPacket(AVFormatContext* s, AVPacket* pkt) {
    TScreenCapState& state = *FormatState<TScreenCapState>(s);
    xcb_generic_error_t* error = nullptr;
    const xcb_get_image_cookie_t cookie = xcb_get_image(
        state.connection, XCB_IMAGE_FORMAT_Z_PIXMAP, state.root,
        static_cast<std::int16_t>(state.left), static_cast<std::int16_t>(state.top),
        static_cast<std::uint16_t>(state.width), static_cast<std::uint16_t>(state.height), ~0u);
    // xcb allocates replies and errors with malloc, so both are released with free; a null error
    // is harmless there.
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
        xcb_get_image_reply(state.connection, cookie, &error), &std::free);
    std::free(error);
    // The length must match exactly, because the copy below takes packetSize bytes from the reply.
    if (!reply || xcb_get_image_data_length(reply.get()) != state.packetSize) {
        av_log(s, AV_LOG_ERROR, "The desktop region could not be read\n");
        return AVERROR(EIO);
    }
    if (av_new_packet(pkt, state.packetSize) < 0) {
        return AVERROR(EIO);
    }
    std::memcpy(pkt->data, xcb_get_image_data(reply.get()),
                static_cast<std::size_t>(state.packetSize));
    // av_gettime counts microseconds, which matches the time base set by NewWallClockStream.
    pkt->pts = pkt->dts = av_gettime();
    pkt->stream_index = 0;
    // Raw images do not depend on each other, so decoding can start at any packet.
    pkt->flags |= AV_PKT_FLAG_KEY;
    return state.packetSize;
}

// Needs static lifetime, because the format table keeps the pointer and not a copy.
const AVInputFormat gdi2Format = MakeOwnFormat<TScreenCapState>("gdi2", &ReadHeader, &ReadPacket);

}  // namespace

void RegisterScreenCapFormat() {
    RegisterOwnFormat(&gdi2Format);
}
