#include "client/player/view/AVView.h"

#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "client/player/engine/avlib.h"
#include "client/player/pictures/PictureCopy.h"
#include "client/player/pictures/PictureGeometry.h"
#include "client/player/view/NearestScale.h"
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
bool SharesLayout(const AVFrame* frame, QSize bitmap) {
    return frame && frame->buf[0] && frame->data[0] && frame->format == AV_PIX_FMT_BGRA &&
           frame->width == bitmap.width() && frame->height == bitmap.height() &&
           frame->linesize[0] >= frame->width * 4 && frame->linesize[0] % 4 == 0 &&
           reinterpret_cast<std::uintptr_t>(frame->data[0]) % 4 == 0;
}

// The bitmap the painter paints into, when a picture can be scaled straight into it: a raster
// bitmap of 32-bit pixels, one device pixel a pixel, moved by whole pixels only, painted opaquely.
// Else none, and the painter scales.
QImage* DirectTarget(QPainter& painter, QPoint& offset) {
    QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster) return nullptr;
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image) return nullptr;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    const QTransform transform = painter.deviceTransform();
    if (image->devicePixelRatio() != 1.0 || transform.type() > QTransform::TxTranslate ||
        transform.dx() != std::floor(transform.dx()) ||
        transform.dy() != std::floor(transform.dy()))
        return nullptr;
    if (painter.opacity() != 1.0 || painter.hasClipping() ||
        (painter.compositionMode() != QPainter::CompositionMode_SourceOver &&
         painter.compositionMode() != QPainter::CompositionMode_Source))
        return nullptr;
    offset = QPoint(static_cast<int>(transform.dx()), static_cast<int>(transform.dy()));
    return image;
}

}  // namespace

// The bitmap becomes a read-only image over the picture's own buffer, held until the last copy
// of the image is gone; only pictures of another layout, or whose alpha must be set, are copied.
void TAVView::DisplayFrame(AVFrame* frame) {
    if (FPlayer && !FPlayer->RGBMode()) throw std::runtime_error("TAVView only support RGB Mode");
    if (HoldPlanar(frame)) return;
    FPlanar.reset();
    const bool decodedAsBgra = FPlayer && FPlayer->DecodedPixelFormat() == AV_PIX_FMT_BGRA;
    const QSize size = BitmapSizeFor(frame);
    TakePictureSize(frame, size);
    if (!size.isEmpty() && !decodedAsBgra && SharesLayout(frame, size)) {
        if (AVFrame* held = av_frame_clone(frame)) {
            FBitmap = QImage(static_cast<const uchar*>(held->data[0]), held->width, held->height,
                             held->linesize[0], QImage::Format_RGB32, ReleaseFrame, held);
            FSharedBitmap = true;
            update();  // never repaint at once: the refresh thread waits for this call
            return;
        }
    }
    if (size != FBitmap.size()) {
        FBitmap = QImage(size, QImage::Format_RGB32);
        FSharedBitmap = false;
    } else {
        OwnBitmap();
    }
    if (CopyPictureToBitmap(frame, FBitmap, decodedAsBgra)) update();
}

// A picture of the stream's size tells its own size by the padding it marks as cropped; one
// converted to the painted size is the whole bitmap, of the picture size the last one told.
void TAVView::TakePictureSize(const AVFrame* frame, QSize bitmap) {
    if (bitmap.isEmpty() || bitmap != FVideoSize || frame->width != bitmap.width() ||
        frame->height != bitmap.height()) {
        FBitmapPart = QRect();
        return;
    }
    const auto shown = [](int side, std::size_t crop) {
        return crop < static_cast<std::size_t>(side) ? side - static_cast<int>(crop) : side;
    };
    const QSize picture(shown(frame->width, frame->crop_left + frame->crop_right),
                        shown(frame->height, frame->crop_top + frame->crop_bottom));
    FPictureSize = picture == bitmap ? QSize() : picture;
    FBitmapPart = picture == bitmap ? QRect() : QRect(QPoint(), picture);
}

QSize TAVView::PictureSize() const {
    if (!FPictureSize.isEmpty()) return FPictureSize;
    return FVideoSize.isEmpty() ? FBitmap.size() : FVideoSize;
}

bool TAVView::HoldPlanar(AVFrame* frame) {
    const std::optional<TFitAsk> ask = FConvertToPaintedSize ? AttachedFitAsk(frame) : std::nullopt;
    if (!ask) return false;
    AVFrame* held = av_frame_clone(frame);
    if (!held) return true;  // out of memory: the last picture stays
    FPlanar.reset(held);
    FPlanarAsk = *ask;
    FPictureSize = ask->picture == FVideoSize ? QSize() : ask->picture;
    FBitmapPart = QRect();
    FBitmap = QImage();  // the last picture's buffer goes back
    FSharedBitmap = false;
    update();
    return true;
}

const QImage& TAVView::Bitmap() const {
    // Converting the held picture changes what the bitmap is kept in, not what it shows.
    const_cast<TAVView*>(this)->ConvertHeldPicture();
    return FBitmap;
}

void TAVView::ConvertHeldPicture() {
    if (!FPlanar) return;
    if (!FConverter) FConverter = std::make_unique<TFitConverter>();
    AVFrame* converted = FConverter->Convert(FPlanar.get(), FPlanarAsk);
    FPlanar.reset();
    FBitmapPart = QRect();
    if (!converted) return;  // black until the next picture
    FBitmap =
        QImage(static_cast<const uchar*>(converted->data[0]), converted->width, converted->height,
               converted->linesize[0], QImage::Format_RGB32, ReleaseFrame, converted);
    FSharedBitmap = true;
}

// A picture converted to the painted size keeps its own size (smaller than the stream's, by which
// the paint still fits it); any other is copied into the stream-sized bitmap.
QSize TAVView::BitmapSizeFor(const AVFrame* frame) const {
    if (!FConvertToPaintedSize || !frame || FVideoSize.isEmpty() || frame->width <= 0 ||
        frame->height <= 0 || frame->width > FVideoSize.width() ||
        frame->height > FVideoSize.height())
        return FBitmap.isNull() ? FVideoSize : FBitmap.size();
    return QSize(frame->width, frame->height);
}

QSize TAVView::PaintedSize(QSize picture, AVRational sar) const {
    // A hidden view paints nothing: it is told the stream's pictures as they are.
    if (!FConvertToPaintedSize || FWrapMode != Fit || !isVisible() || devicePixelRatioF() != 1.0)
        return {};
    QRect painted(QPoint(), picture);
    CalculateDisplayRect(sar, painted, contentsRect());
    return painted.size();
}

// A bitmap of the same size in the view's own memory, in place of one over a picture's buffer
// (whose pixels are about to be overwritten anyway, so none are copied).
void TAVView::OwnBitmap() {
    if (!FSharedBitmap) return;
    FSharedBitmap = false;
    FBitmap = QImage(FBitmap.size(), QImage::Format_RGB32);
}

void TAVView::SetVideoSize(int width, int height) {
    if (width <= 0 || height <= 0 || FVideoSize != QSize(width, height)) {
        FPlanar.reset();
        FPictureSize = QSize();
        FBitmapPart = QRect();
    }
    if (width <= 0 || height <= 0) {
        FBitmap = QImage();
        FSharedBitmap = false;
        FVideoSize = QSize();
    } else if (FVideoSize != QSize(width, height) || FBitmap.isNull()) {
        // The same size again keeps a bitmap of the painted size. A view taking pictures of its
        // painted size keeps no stream-sized bitmap before the first: it paints black meanwhile.
        FBitmap = FConvertToPaintedSize ? QImage() : QImage(width, height, QImage::Format_RGB32);
        FSharedBitmap = false;
        FVideoSize = QSize(width, height);
    }
    update();
}

void TAVView::ClearView(std::uint32_t argb) {
    if (FPlanar) {
        FBitmap = QImage(FPlanarAsk.target, QImage::Format_RGB32);
        FSharedBitmap = false;
        FPlanar.reset();
    }
    OwnBitmap();
    if (!FBitmap.isNull()) FBitmap.fill(argb);
    update();
}

void TAVView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (FPlanar && (FWrapMode != Fit || FVideoSize.isEmpty())) ConvertHeldPicture();
    if (FBitmap.isNull() && !FPlanar) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (FWrapMode == Fit) {
        // Fitted by the picture's own shape (not the rounding's padding), also when the bitmap
        // holds the picture at its painted size.
        QRect picture(QPoint(), PictureSize());
        // Centred in the view minus its padding (contents margins); the padding shows black.
        CalculateDisplayRect(FPlayer ? FPlayer->Sar() : AVRational{0, 0}, picture, contentsRect());
        // Only the bars are filled: the picture covers the rest.
        for (const QRect& bar : QRegion(rect()).subtracted(QRegion(picture)))
            painter.fillRect(bar, Qt::black);
        if (DrawPlanar(painter, picture, event->region())) return;
        ConvertHeldPicture();
        if (FBitmap.isNull())
            painter.fillRect(picture, Qt::black);
        else
            DrawFitted(painter, picture, event->region());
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
            painter.drawImage(
                contentsRect().left() + (contentsRect().width() - FBitmap.width()) / 2,
                contentsRect().top() + (contentsRect().height() - FBitmap.height()) / 2, FBitmap);
            break;
        case Fit:
            break;
    }
}

// A scaled picture is written straight into the painted bitmap where it can be (one pass over
// the visible pixels, nearest neighbour as the painter would scale without smoothing); a picture
// of its own size, or a target the painter must convert to, goes through the painter.
void TAVView::DrawFitted(QPainter& painter, const QRect& picture, const QRegion& region) {
    // Only the part that holds the picture: its top left, the same rows, no copy.
    const bool partOnly = !FBitmapPart.isEmpty() && FBitmapPart != FBitmap.rect() &&
                          FBitmap.rect().contains(FBitmapPart);
    const QImage source =
        partOnly ? QImage(FBitmap.constBits(), FBitmapPart.width(), FBitmapPart.height(),
                          FBitmap.bytesPerLine(), FBitmap.format())
                 : FBitmap;
    QPoint offset;
    QImage* target = picture.size() != source.size() && source.depth() == 32
                         ? DirectTarget(painter, offset)
                         : nullptr;
    if (!target) {
        painter.drawImage(picture, source);
        return;
    }
    const QRegion visible =
        region.intersected(picture).intersected(target->rect().translated(-offset));
    for (const QRect& part : visible)
        ScaleNearest32(source, picture.size(), part.translated(-picture.topLeft()), *target,
                       picture.topLeft() + offset);
}

// A held planar picture is converted straight into the painted bitmap where the painter allows
// it, only the region's pixels: one pass from the decoded picture to the screen's.
bool TAVView::DrawPlanar(QPainter& painter, const QRect& picture, const QRegion& region) {
    if (!FPlanar || picture.size() != FPlanarAsk.target) return false;
    QPoint offset;
    QImage* target = DirectTarget(painter, offset);
    if (!target) return false;
    if (!FConverter) FConverter = std::make_unique<TFitConverter>();
    const QRegion visible =
        region.intersected(picture).intersected(target->rect().translated(-offset));
    for (const QRect& part : visible) {
        const QPoint at = part.topLeft() + offset;
        std::uint8_t* to = target->scanLine(at.y()) + static_cast<std::ptrdiff_t>(at.x()) * 4;
        if (!FConverter->ConvertPart(FPlanar.get(), FPlanarAsk.picture, FPlanarAsk.target,
                                     part.translated(-picture.topLeft()), to,
                                     static_cast<int>(target->bytesPerLine())))
            return false;  // the source cannot be converted: no part was
    }
    return true;
}
