#include "client/player/view/AVView.h"

#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <cstdint>
#include <stdexcept>

#include "client/player/PictureCopy.h"
#include "client/player/PictureGeometry.h"
#include "client/player/avlib.h"
#include "client/player/view/UiDispatcher.h"

TAVView::TAVView(QWidget* AOwner) : QWidget(AOwner) {
    LoadFFmpegLibraries();
    UsePlatformUiDispatcher();
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TAVView::~TAVView() {
    SetPlayer(nullptr);
}

void TAVView::SetPlayer(TAVPlayer* Value) {
    if (Value == FPlayer) return;
    if (FPlayer) FPlayer->UnRegisterView(this);
    FPlayer = Value;
    if (FPlayer) FPlayer->RegisterView(this);
}

void TAVView::SetWrapMode(TWrapMode Value) {
    FWrapMode = Value;
    update();
}

void TAVView::PlayerFreed(TAVPlayer* player) {
    if (player != FPlayer) return;
    FPlayer = nullptr;
    // Nothing of a player that is gone stays on screen.
    SetVideoSize(0, 0);
}

namespace {

void ReleaseFrame(void* frame) {
    auto* held = static_cast<AVFrame*>(frame);
    av_frame_free(&held);
}

// A picture whose buffer is laid out as the bitmap would be: 32-bit BGRA pixels, exactly the
// bitmap's size, rows of at least its width, in counted buffers that can be held.
bool SharesLayout(const AVFrame* frame, const QImage& bitmap) {
    return frame && frame->buf[0] && frame->data[0] && frame->format == AV_PIX_FMT_BGRA &&
           frame->width == bitmap.width() && frame->height == bitmap.height() &&
           frame->linesize[0] >= frame->width * 4 && frame->linesize[0] % 4 == 0 &&
           reinterpret_cast<std::uintptr_t>(frame->data[0]) % 4 == 0;
}

}  // namespace

// The bitmap becomes a read-only image over the picture's own buffer, held until the last copy
// of the image is gone; only pictures of another layout, or whose alpha must be set, are copied.
void TAVView::DisplayFrame(AVFrame* frame) {
    if (FPlayer && !FPlayer->RGBMode()) throw std::runtime_error("TAVView only support RGB Mode");
    const AVCodecContext* decoder = FPlayer ? FPlayer->VideoCodecCtx() : nullptr;
    const bool decodedAsBgra = decoder && decoder->pix_fmt == AV_PIX_FMT_BGRA;
    if (!FBitmap.isNull() && !decodedAsBgra && SharesLayout(frame, FBitmap)) {
        if (AVFrame* held = av_frame_clone(frame)) {
            FBitmap = QImage(static_cast<const uchar*>(held->data[0]), held->width, held->height,
                             held->linesize[0], QImage::Format_RGB32, ReleaseFrame, held);
            FSharedBitmap = true;
            update();  // never repaint at once: the refresh thread waits for this call
            return;
        }
    }
    OwnBitmap();
    if (CopyPictureToBitmap(frame, FBitmap, decodedAsBgra)) update();
}

// A bitmap of the same size in the view's own memory, in place of one over a picture's buffer
// (whose pixels are about to be overwritten anyway, so none are copied).
void TAVView::OwnBitmap() {
    if (!FSharedBitmap) return;
    FSharedBitmap = false;
    FBitmap = QImage(FBitmap.size(), QImage::Format_RGB32);
}

void TAVView::SetVideoSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        FBitmap = QImage();
        FSharedBitmap = false;
    } else if (FBitmap.width() != width || FBitmap.height() != height) {
        FBitmap = QImage(width, height, QImage::Format_RGB32);
        FSharedBitmap = false;
    }
    update();
}

void TAVView::ClearView(std::uint32_t argb) {
    OwnBitmap();
    if (!FBitmap.isNull()) FBitmap.fill(argb);
    update();
}

void TAVView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (FBitmap.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (FWrapMode == Fit) {
        QRect picture = FBitmap.rect();
        CalculateDisplayRect(FPlayer ? FPlayer->Sar() : AVRational{0, 0}, picture, rect());
        // Only the bars are filled: the picture covers the rest.
        for (const QRect& bar : QRegion(rect()).subtracted(QRegion(picture)))
            painter.fillRect(bar, Qt::black);
        painter.drawImage(picture, FBitmap);
        return;
    }
    painter.fillRect(rect(), Qt::black);
    switch (FWrapMode) {
        case Original:
            painter.drawImage(0, 0, FBitmap);
            break;
        case Stretch:
            painter.drawImage(rect(), FBitmap);
            break;
        case Tile:
            painter.drawTiledPixmap(rect(), QPixmap::fromImage(FBitmap));
            break;
        case Center:
            painter.drawImage((width() - FBitmap.width()) / 2, (height() - FBitmap.height()) / 2,
                              FBitmap);
            break;
        case Fit:
            break;
    }
}
