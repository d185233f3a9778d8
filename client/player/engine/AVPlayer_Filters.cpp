// The player's filter graphs: built on the decoder threads whenever the decoded format or the
// user's filter text changes, and the hand-over of filtered pictures to the picture queue.
#include "client/player/engine/AVPlayer.h"
#include "client/player/pictures/FilterGraph.h"
#include "client/player/pictures/PictureGeometry.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavutil/time.h>
}

namespace {

TAudioGraphFormat GraphFormat(const TAudioParams& params) {
    TAudioGraphFormat format;
    format.freq = params.freq;
    format.channels = params.channels;
    format.channel_layout =
        params.channel_layout.order == AV_CHANNEL_ORDER_NATIVE ? params.channel_layout.u.mask : 0;
    format.fmt = params.fmt;
    return format;
}

}  // namespace

void TAVPlayer::ConfigureVideoFilters(AVFrame* frame) {
    BuildVideoFilters(frame);
    SynchronizeGuarded([this] { NotifyVideoSize(); });
}

void TAVPlayer::BuildVideoFilters(AVFrame* frame) {
    TFilterGraph old{video_graph, filt_src, filt_out};
    video_graph = nullptr;
    filt_src = nullptr;
    filt_out = nullptr;
    old.Free();

    TVideoGraphInput input;
    input.width = frame->width;
    input.height = frame->height;
    input.format = static_cast<AVPixelFormat>(frame->format);
    if (FVideoStream) {
        input.time_base = FVideoStream->time_base;
        input.sample_aspect = FVideoStream->codecpar->sample_aspect_ratio;
        input.frame_rate = av_guess_frame_rate(FIc, FVideoStream, nullptr);
    }
    // The ask holds for the picture size it was made for: a graph of another size converts as
    // usual until the views have seen its pictures.
    const std::uint64_t ask = FAskedFit.load();
    const TFitAsk fit = TFitAsk::Unpack(ask);
    const QSize before(FShownWidth, FShownHeight);
    const bool fits =
        FRGBMode && !fit.target.isEmpty() && fit.picture == before && FitConvertible(input.format);
    // Converted by the views, the pictures leave the graph in their decoded format; where
    // the converter may round their size to 16 itself, as they were decoded, since the graph's
    // padding would copy every picture the decoder still holds.
    const AVPixelFormat planar[] = {input.format, AV_PIX_FMT_NONE};
    const bool decoded = fits && ConverterMayRound(input, VideoFilters());
    TFilterGraph graph = decoded ? BuildDecodedVideoGraph(input)
                         : fits  ? BuildVideoGraphTo(input, VideoFilters(), planar)
                                 : BuildVideoGraph(input, VideoFilters(), FRGBMode);
    QSize picture(av_buffersink_get_w(graph.sink), av_buffersink_get_h(graph.sink));
    if (decoded) picture = QSize(RoundTo16(picture.width()), RoundTo16(picture.height()));
    const auto shownOf = [&](QSize output) {
        int width = output.width();
        int height = output.height();
        ShownPictureSize(input, VideoFilters(), width, height);
        return QSize(width, height);
    };
    QSize shown = shownOf(picture);
    if (fits && shown != fit.picture) {
        graph.Free();
        graph = BuildVideoGraph(input, VideoFilters(), FRGBMode);
        picture = QSize(av_buffersink_get_w(graph.sink), av_buffersink_get_h(graph.sink));
        shown = shownOf(picture);
        FGraphTarget = QSize();
    } else {
        FGraphTarget = fits ? fit.target : QSize();
    }
    FGraphAsk = ask;
    video_graph = graph.graph;
    filt_src = graph.source;
    filt_out = graph.sink;
    FFilteredWidth = picture.width();
    FFilteredHeight = picture.height();
    FShownWidth = shown.width();
    FShownHeight = shown.height();
}

bool TAVPlayer::FitPicture(AVFrame* frame) {
    const int shownWidth = FShownWidth;
    const int shownHeight = FShownHeight;
    if (frame->width == FFilteredWidth && frame->height == FFilteredHeight &&
        shownWidth <= frame->width && shownHeight <= frame->height) {
        frame->crop_right = static_cast<std::size_t>(frame->width - shownWidth);
        frame->crop_bottom = static_cast<std::size_t>(frame->height - shownHeight);
    }
    if (FGraphTarget.isEmpty()) return true;
    // The views convert the picture as they paint it, straight into what they paint.
    if (AttachFitAsk(frame, TFitAsk{QSize(shownWidth, shownHeight), FGraphTarget})) return true;
    av_frame_unref(frame);
    return false;
}

int TAVPlayer::ConfigureAudioFilters(bool force_output_format) {
    avfilter_graph_free(&agraph);
    in_audio_filter = nullptr;
    out_audio_filter = nullptr;
    const TAudioGraphFormat target = GraphFormat(audio_tgt);
    const TFilterGraph graph = BuildAudioGraph(GraphFormat(audio_filter_src), AudioFilters(),
                                               force_output_format ? &target : nullptr);
    agraph = graph.graph;
    in_audio_filter = graph.source;
    out_audio_filter = graph.sink;
    return 0;
}

int TAVPlayer::QueuePicture(AVFrame* src_frame, double pts, double duration, std::int64_t pos,
                            int serial) {
    TVideoFrame* vp = pictq->peek_writable();
    if (!vp) return -1;
    FSar = src_frame->sample_aspect_ratio;
    const int width = RoundTo16(src_frame->width);
    if (vp->width != width || vp->height != src_frame->height) {
        vp->width = width;
        vp->height = src_frame->height;
    }
    // The slot takes over the filtered picture's buffers; no pixel is copied.
    av_frame_unref(vp->frame);
    av_frame_move_ref(vp->frame, src_frame);
    vp->bmp = vp->frame;
    vp->pts = pts;
    vp->duration = duration;
    vp->pos = pos;
    vp->serial = serial;
    pictq->push();
    // The refresh thread sleeps until the picture before is due; a first picture, or the first
    // after a seek, must not wait for that.
    if (serial != FLastQueuedSerial || FRefreshIdle.exchange(false)) FRefreshWake.Notify();
    FLastQueuedSerial = serial;
    return 0;
}

void TAVPlayer::ResetVideoFilters() {
    pictq->flush();
    frame_timer = av_gettime_relative() / 1000000.0;
}
