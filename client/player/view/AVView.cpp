#include "client/player/view/AVView.h"

#include <QPainter>
#include <QPixmap>
#include <QRegion>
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

void TAVView::DisplayFrame(AVFrame* frame) {
    if (FPlayer && !FPlayer->RGBMode()) throw std::runtime_error("TAVView only support RGB Mode");
    const AVCodecContext* decoder = FPlayer ? FPlayer->VideoCodecCtx() : nullptr;
    const bool decodedAsBgra = decoder && decoder->pix_fmt == AV_PIX_FMT_BGRA;
    if (CopyPictureToBitmap(frame, FBitmap, decodedAsBgra))
        update();  // never repaint at once: the refresh thread waits for this call
}

void TAVView::SetVideoSize(int width, int height) {
    if (width <= 0 || height <= 0)
        FBitmap = QImage();
    else if (FBitmap.width() != width || FBitmap.height() != height)
        FBitmap = QImage(width, height, QImage::Format_RGB32);
    update();
}

void TAVView::ClearView(std::uint32_t argb) {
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
