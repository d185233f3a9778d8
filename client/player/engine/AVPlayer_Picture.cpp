// Picture output: the refresh thread's display step and its synchronous hand-off to the views on
// the user-interface thread, the cover for sound-only input, subtitles, DrawVideo.
#include "client/player/engine/AVPlayer.h"
#include "client/player/pictures/PictureCopy.h"
#include "client/player/pictures/PictureGeometry.h"
#include "client/player/pictures/SubtitleBlend.h"

extern "C" {
#include <libavutil/time.h>
}

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

bool Contains(const std::vector<IAVView*>& views, IAVView* view) {
    return std::find(views.begin(), views.end(), view) != views.end();
}

const char* TextOrEmpty(const char* text) {
    return text ? text : "";
}

}  // namespace

void TAVPlayer::VideoDisplay() {
    if (FVideoStream)
        VideoImageDisplay();
    else if (FAudioStream)
        CoverImageDisplay();
}

void TAVPlayer::VideoImageDisplay() {
    if (!pictq) return;
    TVideoFrame* last = pictq->peek_last();
    if (FSubtitleStream && subpq && subpq->nb_remaining() > 0) {
        TVideoFrame* sp = subpq->peek();
        if (last->pts >= sp->pts + sp->sub.start_display_time / 1000.0) {
            if (sp->sub.format != 0) {
                for (unsigned i = 0; i < sp->sub.num_rects; ++i) {
                    const AVSubtitleRect* rect = sp->sub.rects[i];
                    if (!OnSubtitle || FReleasePending) break;
                    try {
                        OnSubtitle(this, TextOrEmpty(rect->text), TextOrEmpty(rect->ass));
                    } catch (...) {
                        const std::exception_ptr error = std::current_exception();
                        SynchronizeGuarded([this, error] { ReportDisplayFailure(nullptr, error); });
                    }
                }
            } else if (last->bmp && FRGBMode && last->bmp->format == AV_PIX_FMT_BGRA &&
                       av_frame_make_writable(last->bmp) >= 0) {
                // Outside RGB mode the pictures are not 4 bytes a pixel: bitmaps are not drawn.
                for (unsigned i = 0; i < sp->sub.num_rects; ++i)
                    BlendSubtitleRect(last->bmp->data[0], last->bmp->linesize[0], last->bmp->width,
                                      last->bmp->height, *sp->sub.rects[i]);
            }
        }
    }
    if (last->bmp) {
        FCurrentVP = last;
        SynchronizeGuarded([this] { DisplayCurrentFrame(); });
    }
    // A re-display without a new picture hands nothing over, but counts as a pass.
    CountDisplayPass();
}

void TAVPlayer::DisplayCurrentFrame() {
    if (FAbortRequest) return;
    TVideoFrame* vp = FCurrentVP;
    if (!vp || !vp->bmp) return;
    if (!ConvertForEveryone(vp)) return;  // out of memory: this picture is not shown
    if (OnVideoDisplay) {
        // A copy: the handler may free the player, which forgets its handlers.
        const TVideoDisplayEvent handler = OnVideoDisplay;
        ++FInHandler;
        try {
            handler(this, vp->bmp);
        } catch (...) {
            ReportDisplayFailure(nullptr, std::current_exception());
        }
        --FInHandler;
        if (FReleasePending) {
            ReleaseIfPending();
            return;
        }
    }
    // A view may unlink itself (or another) while it is being shown a picture.
    const std::vector<IAVView*> views = Views();
    for (IAVView* view : views) {
        if (!vp->bmp) break;
        if (!Registered(view) || Contains(FFailedViews, view)) continue;
        try {
            view->DisplayFrame(vp->bmp);
        } catch (...) {
            ReportDisplayFailure(view, std::current_exception());
        }
    }
    const bool cover = vp == &FCoverSlot;
    if (vp->bmp) {
        if (vp->bmp == FFrameCover)
            av_frame_free(&FFrameCover);
        else
            av_frame_unref(vp->bmp);
        vp->bmp = nullptr;
    }
    if (!cover) AskConversionTarget();
}

void TAVPlayer::AskConversionTarget() {
    const QSize picture(FShownWidth, FShownHeight);
    const QSize target = WantedConversionTarget(picture);
    FAskedFit = target.isEmpty() ? 0 : TFitAsk{picture, target}.Pack();
}

QSize TAVPlayer::WantedConversionTarget(QSize picture) const {
    const AVRational sar = Sar();
    std::vector<QSize> painted;
    for (IAVView* view : Views()) {
        if (!Registered(view) || Contains(FFailedViews, view)) continue;
        const auto* fitting = dynamic_cast<const IAVPaintedSize*>(view);
        painted.push_back(fitting ? fitting->PaintedSize(picture, sar) : QSize());
    }
    // A display handler is given the picture as it is; bitmap subtitles are blended into it at
    // the stream's size.
    const bool wholeNeeded = static_cast<bool>(OnVideoDisplay) || FSubtitleStream != nullptr;
    return ConversionTarget(picture, painted, wholeNeeded);
}

bool TAVPlayer::ConvertForEveryone(TVideoFrame* vp) {
    const std::optional<TFitAsk> ask = AttachedFitAsk(vp->bmp);
    if (!ask || WantedConversionTarget(ask->picture) == ask->target) return true;
    if (!FDisplayConverter) FDisplayConverter = std::make_unique<TFitConverter>();
    AVFrame* converted = FDisplayConverter->Convert(vp->bmp, *ask);
    if (!converted) return false;
    av_frame_unref(vp->bmp);
    av_frame_move_ref(vp->bmp, converted);
    av_frame_free(&converted);
    return true;
}

void TAVPlayer::CountDisplayPass() {
    const double now = av_gettime() / 1000000.0;
    if (FFrameNumber == 0) FFPSTime = now;
    ++FFrameNumber;
    double seconds = std::floor(now - FFPSTime);
    if (seconds <= 0) seconds = 1;
    FFps = FFrameNumber / seconds;
}

void TAVPlayer::ReportDisplayFailure(IAVView* view, std::exception_ptr error) {
    if (view) {
        if (Contains(FFailedViews, view)) return;
        FFailedViews.push_back(view);
    } else {
        if (FVideoDisplayFailed) return;
        FVideoDisplayFailed = true;
    }
    PlayerDispatcher().HandleException(error);
}

void TAVPlayer::CoverImageDisplay() {
    {
        std::lock_guard<std::recursive_mutex> lock(FMutex);
        if (FCoverImage.width() <= 0 || FCoverImage.height() <= 0) return;
    }
    FCurrentVP = &FCoverSlot;
    FFrameCover = av_frame_alloc();
    FCoverSlot.bmp = FFrameCover;
    if (FFrameCover) SynchronizeGuarded([this] { DisplayCoverFrame(); });
    FCoverSlot.bmp = nullptr;
    av_frame_free(&FFrameCover);  // when the hand-off did not run
    CountDisplayPass();
    av_usleep(100000);
}

void TAVPlayer::DisplayCoverFrame() {
    if (FAbortRequest || !FFrameCover) return;
    // Only the bytes of a 32-bit bitmap can be described to the views as BGRA.
    const QImage cover = FCoverImage.format() == QImage::Format_RGB32 ||
                                 FCoverImage.format() == QImage::Format_ARGB32
                             ? FCoverImage
                             : FCoverImage.convertToFormat(QImage::Format_RGB32);
    FFrameCover->data[0] = const_cast<std::uint8_t*>(cover.constBits());
    FFrameCover->linesize[0] = static_cast<int>(cover.bytesPerLine());
    FFrameCover->width = cover.width();
    FFrameCover->height = cover.height();
    FFrameCover->format = AV_PIX_FMT_BGRA;
    DisplayCurrentFrame();
    // The frame record described the bitmap's memory only; it is released once, here or above.
    if (FFrameCover) av_frame_free(&FFrameCover);
    FCoverSlot.bmp = nullptr;
}

void TAVPlayer::NotifyVideoSize() {
    const int width = RoundTo16(FFilteredWidth);
    const int height = FFilteredHeight;
    for (IAVView* view : Views()) {
        if (!Registered(view)) continue;
        view->SetVideoSize(width, height);
        view->ClearView(0xFF000000u);
    }
    // Asked now, the first picture is converted to the painted size already.
    AskConversionTarget();
}

void TAVPlayer::NotifyCoverSize() {
    int width = 0;
    int height = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(FMutex);
        width = FCoverImage.width();
        height = FCoverImage.height();
    }
    // View code runs on a copy of the list and without the lock: it may register or unregister.
    for (IAVView* view : Views())
        if (Registered(view)) view->SetVideoSize(width, height);
}

void TAVPlayer::NotifyVideoSizeZero() {
    for (IAVView* view : Views())
        if (Registered(view)) view->SetVideoSize(0, 0);
    // The next open reports a failing view or handler again.
    FFailedViews.clear();
    FVideoDisplayFailed = false;
}

void TAVPlayer::DrawVideo(QImage& Surface, AVFrame* AFrame) {
    if (!FRGBMode) throw std::runtime_error("TAVView only support RGB Mode");
    if (!AFrame) return;
    if (Surface.width() != AFrame->width || Surface.height() != AFrame->height ||
        (Surface.format() != QImage::Format_RGB32 && Surface.format() != QImage::Format_ARGB32))
        Surface = QImage(AFrame->width, AFrame->height, QImage::Format_RGB32);
    CopyPictureToBitmap(AFrame, Surface, FDecodedPixelFormat == AV_PIX_FMT_BGRA);
}
