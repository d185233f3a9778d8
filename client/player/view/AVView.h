#pragma once
// The control that shows a player's pictures: holds the latest picture in a 32-bit bitmap and
// paints it fitted to the control with the stream's pixel aspect ratio.

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <memory>

#include "client/player/engine/AVPlayer.h"
#include "client/player/pictures/FitConversion.h"

class TAVView : public QWidget, public IAVView, public IAVPaintedSize {
    Q_OBJECT

public:
    // How the bitmap is placed in the control; Fit is the one meant for the player's pictures.
    enum TWrapMode { Original, Fit, Stretch, Tile, Center };

    // Throws std::runtime_error when the media libraries cannot be loaded.
    explicit TAVView(QWidget* AOwner = nullptr);
    ~TAVView() override;

    TAVPlayer* Player() const { return FPlayer; }
    // Unlinks from the old player and registers with the new one; the same player twice
    // registers once.
    void SetPlayer(TAVPlayer* Value);
    TWrapMode WrapMode() const { return FWrapMode; }
    void SetWrapMode(TWrapMode Value);
    int SlideshowTag() const { return FSlideTag; }
    void SetSlideshowTag(int Value) { FSlideTag = Value; }
    // The latest picture (BGRA bytes, QImage::Format_RGB32): the picture's own buffer where its
    // layout is the bitmap's, else a copy. At the stream's size, unless ConvertToPaintedSize.
    const QImage& Bitmap() const;
    // The stream's picture size the player last told (SetVideoSize): rounded up to 16 rows and
    // columns, the bitmap's size.
    QSize VideoSize() const { return FVideoSize; }
    // The size of the picture shown, by which it is fitted: the stream's picture without the
    // rounding's padding (a 1080p stream's 1 088 rows are 1 080 of picture); VideoSize() until a
    // picture says otherwise.
    QSize PictureSize() const;
    // Off by default. On, the view tells its player the size it paints the pictures at (fitted,
    // square device pixels) and takes pictures converted to that size: Bitmap() is then the
    // painted picture, not the stream's, whenever nothing else needs the stream's.
    bool ConvertToPaintedSize() const { return FConvertToPaintedSize; }
    void SetConvertToPaintedSize(bool Value) { FConvertToPaintedSize = Value; }

    // IAVView; the player calls these on the user-interface thread.
    // Throws std::runtime_error "TAVView only support RGB Mode" when the player is not in RGB mode.
    void DisplayFrame(AVFrame* frame) override;
    void SetVideoSize(int width, int height) override;
    void ClearView(std::uint32_t argb) override;
    void PlayerFreed(TAVPlayer* player) override;
    // IAVPaintedSize; empty unless ConvertToPaintedSize and the picture is fitted.
    QSize PaintedSize(QSize picture, AVRational sar) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TAVPlayer* FPlayer = nullptr;
    int FSlideTag = 0;
    TWrapMode FWrapMode = Fit;
    void OwnBitmap();
    void DrawFitted(QPainter& painter, const QRect& picture, const QRegion& region);

    // FPictureSize and FBitmapPart of a picture arriving for a bitmap of that size.
    void TakePictureSize(const AVFrame* frame, QSize bitmap);
    // The size a picture arriving would need its bitmap to be.
    QSize BitmapSizeFor(const AVFrame* frame) const;

    // A planar picture the player left for the view to convert to its painted size (its ask
    // attached): converted straight into the painted bitmap as the view paints, and into FBitmap
    // only when the bitmap is asked for or cannot be painted so.
    struct TFrameFree {
        void operator()(AVFrame* frame) const { av_frame_free(&frame); }
    };
    std::unique_ptr<AVFrame, TFrameFree> FPlanar;
    TFitAsk FPlanarAsk;
    std::unique_ptr<TFitConverter> FConverter;
    bool HoldPlanar(AVFrame* frame);
    void ConvertHeldPicture();
    bool DrawPlanar(QPainter& painter, const QRect& picture, const QRegion& region);

    QImage FBitmap;
    bool FSharedBitmap = false;  // FBitmap is read-only over a held picture
    // The stream's picture size (SetVideoSize); FBitmap is this size unless it holds a picture
    // converted to the painted size.
    QSize FVideoSize;
    // The latest picture's own size in the stream's pixels (without the padding), by which it is
    // fitted, and the part of FBitmap that holds it (its top left); empty: the whole of each.
    QSize FPictureSize;
    QRect FBitmapPart;
    bool FConvertToPaintedSize = false;
};
