#pragma once
// The control that shows a player's pictures: holds the latest picture in a 32-bit bitmap and
// paints it fitted to the control with the stream's pixel aspect ratio.

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include "client/player/AVPlayer.h"

class TAVView : public QWidget, public IAVView {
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
    // layout is the bitmap's, else a copy.
    const QImage& Bitmap() const { return FBitmap; }

    // IAVView; the player calls these on the user-interface thread.
    // Throws std::runtime_error "TAVView only support RGB Mode" when the player is not in RGB mode.
    void DisplayFrame(AVFrame* frame) override;
    void SetVideoSize(int width, int height) override;
    void ClearView(std::uint32_t argb) override;
    void PlayerFreed(TAVPlayer* player) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TAVPlayer* FPlayer = nullptr;
    int FSlideTag = 0;
    TWrapMode FWrapMode = Fit;
    void OwnBitmap();
    void DrawFitted(QPainter& painter, const QRect& picture, const QRegion& region);

    QImage FBitmap;
    bool FSharedBitmap = false;  // FBitmap is read-only over a held picture
};
