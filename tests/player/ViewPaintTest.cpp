// The view's fitted paint: a scaled picture is each pixel the source pixel under its centre (no
// smoothing), drawn only where the paint asks, at the view's place in its window, with black bars.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <cstdint>

#include "client/player/view/AVView.h"
#include "client/player/view/NearestScale.h"
#include "tests/player/TestMedia.h"

namespace {

// Every pixel its own colour, so that a pixel taken from the wrong place shows.
QRgb Pattern(int x, int y) {
    return 0xFF000000u |
           ((static_cast<std::uint32_t>(x) * 7919u + static_cast<std::uint32_t>(y) * 104729u) &
            0xFFFFFFu);
}

QImage PatternImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, Pattern(x, y));
    return image;
}

// The source pixel under the centre of output pixel i of n, for a source of length m.
int Under(int i, int n, int m) {
    return static_cast<int>(std::floor((i + 0.5) * m / n));
}

// Hands the view a width x height pattern picture; false when none could be made.
bool DisplayPattern(TAVView& view, int width, int height) {
    AVFrame* frame = playertest::BgraPicture(width, height, Pattern);
    if (!frame) return false;
    view.DisplayFrame(frame);
    av_frame_free(&frame);
    return true;
}

// Counts the pixels of `area` (in the coordinates of the picture scaled to `scaled`, which lies at
// `at` in `shot`) that are not the nearest pixel of a `source`-sized pattern.
int WrongPixels(const QImage& shot, QSize scaled, QSize source, const QRect& area, QPoint at = {}) {
    int wrong = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb want = Pattern(Under(x, scaled.width(), source.width()),
                                      Under(y, scaled.height(), source.height()));
            if (shot.pixel(at.x() + x, at.y() + y) != want) ++wrong;
        }
    return wrong;
}

bool IsBlack(QRgb pixel) {
    return (pixel & 0xFFFFFFu) == 0;
}

TEST(NearestScale, EachPixelIsTheSourcePixelUnderItsCentre) {
    struct Case {
        int sw, sh, dw, dh;
    };
    for (const Case& c : {Case{1920, 1088, 1270, 720}, Case{640, 368, 696, 400},
                          Case{1366, 768, 799, 449}, Case{7, 5, 300, 211}, Case{64, 32, 17, 3}}) {
        const QImage source = PatternImage(c.sw, c.sh);
        QImage target(c.dw, c.dh, QImage::Format_RGB32);
        target.fill(0);
        ScaleNearest32(source, target.size(), target.rect(), target, {});
        EXPECT_EQ(WrongPixels(target, target.size(), source.size(), target.rect()), 0)
            << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh;
    }
}

TEST(NearestScale, APartIsWrittenAtItsPlaceAndNothingElse) {
    const QImage source = PatternImage(300, 200);
    const QSize size(150, 100);
    QImage target(400, 300, QImage::Format_ARGB32_Premultiplied);
    target.fill(0u);
    const QPoint origin(20, 30);
    const QRect part(10, 5, 40, 20);
    ScaleNearest32(source, size, part, target, origin);
    int wrong = 0;
    for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x) {
            const QPoint inScaled = QPoint(x, y) - origin;
            const QRgb want = part.contains(inScaled)
                                  ? Pattern(Under(inScaled.x(), size.width(), source.width()),
                                            Under(inScaled.y(), size.height(), source.height()))
                                  : 0u;
            if (target.pixel(x, y) != want) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
}

// The source's alpha byte is not trusted: the view's bitmap is opaque.
TEST(NearestScale, PixelsAreOpaque) {
    QImage source(4, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)  // raw bytes: fill() would make them opaque itself
        for (int x = 0; x < 4; ++x)
            reinterpret_cast<std::uint32_t*>(source.scanLine(y))[x] = 0x00123456u;
    QImage target(8, 8, QImage::Format_ARGB32_Premultiplied);
    target.fill(0u);
    ScaleNearest32(source, target.size(), target.rect(), target, {});
    EXPECT_EQ(target.pixel(5, 5), 0xFF123456u);
}

TEST(ViewPaint, AFittedPictureIsScaledWithoutSmoothingBetweenBlackBars) {
    TAVView view;
    view.resize(1280, 720);
    view.SetVideoSize(1920, 1088);
    ASSERT_TRUE(DisplayPattern(view, 1920, 1088));
    const QRect picture(5, 0, 1270, 720);  // 720 x 1920 / 1088 = 1270.6, made even
    const QImage shot = view.grab().toImage();
    EXPECT_EQ(
        WrongPixels(shot, picture.size(), {1920, 1088}, {{}, picture.size()}, picture.topLeft()),
        0);
    for (int y : {0, 359, 719}) {
        EXPECT_TRUE(IsBlack(shot.pixel(4, y)));
        EXPECT_TRUE(IsBlack(shot.pixel(1275, y)));
    }
}

// A view with padding centres the picture in what the padding leaves; the padding is black.
TEST(ViewPaint, AFittedPictureIsCentredInsideThePadding) {
    TAVView view;
    view.resize(400, 300);
    view.setContentsMargins(10, 0, 30, 0);  // 360 x 300 inside
    view.SetVideoSize(640, 480);
    ASSERT_TRUE(DisplayPattern(view, 640, 480));
    const QRect picture(10, 15, 360, 270);
    const QImage shot = view.grab().toImage();
    EXPECT_EQ(
        WrongPixels(shot, picture.size(), {640, 480}, {{}, picture.size()}, picture.topLeft()), 0);
    for (int y : {0, 150, 299}) {
        EXPECT_TRUE(IsBlack(shot.pixel(9, y)));
        EXPECT_TRUE(IsBlack(shot.pixel(370, y)));
        EXPECT_TRUE(IsBlack(shot.pixel(399, y)));
    }
}

// Drawn elsewhere, the view paints only the area asked for, moved as asked.
TEST(ViewPaint, OnlyTheAskedAreaIsPaintedWhereItIsAsked) {
    TAVView view;
    view.resize(400, 300);
    view.SetVideoSize(640, 480);
    ASSERT_TRUE(DisplayPattern(view, 640, 480));
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        QImage canvas(500, 400, format);
        canvas.fill(0xFF00FF00u);
        const QPoint at(30, 40);
        const QRect asked(100, 50, 60, 40);
        view.render(&canvas, at + asked.topLeft(), QRegion(asked));
        // The picture fills the view (4:3 in 4:3), so the view's place is the picture's.
        EXPECT_EQ(WrongPixels(canvas, {400, 300}, {640, 480}, asked, at), 0) << format;
        int outside = 0;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                if (!asked.translated(at).contains(x, y) && canvas.pixel(x, y) != 0xFF00FF00u)
                    ++outside;
        EXPECT_EQ(outside, 0) << format;
    }
}

// On screen the view paints into its window's bitmap, at its own place in the window.
TEST(ViewPaint, OnScreenThePictureIsAtTheViewsPlaceInItsWindow) {
    QWidget window;
    window.resize(500, 400);
    auto* view = new TAVView(&window);
    view->setGeometry(30, 40, 400, 300);
    view->SetVideoSize(640, 480);
    window.show();
    for (int i = 0; i < 100 && !(window.windowHandle() && window.windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(window.windowHandle()->isExposed());
    ASSERT_TRUE(DisplayPattern(*view, 640, 480));
    view->repaint();
    const QImage shot = window.screen()->grabWindow(window.winId()).toImage();
    ASSERT_EQ(shot.size(), QSize(500, 400));
    EXPECT_EQ(WrongPixels(shot, {400, 300}, {640, 480}, view->rect(), {30, 40}), 0);
    EXPECT_NE(shot.pixel(29, 40), shot.pixel(30, 40));
}

}  // namespace
