// A view that only paints takes the pictures converted to the size it paints them at; a display
// handler, or a view that needs them as they are, still gets them at the stream's size.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "client/player/engine/AVPlayer.h"
#include "client/player/pictures/FitConversion.h"
#include "client/player/view/AVView.h"
#include "client/player/view/UiDispatcher.h"
#include "platform/ui/Synchronize.h"
#include "tests/player/Colours.h"
#include "tests/player/TestMedia.h"
#include "tests/support/WaitUntil.h"

namespace {

using playertest::MediaPath;

constexpr int kEventLimit = 30000;  // generous: a busy machine only makes the test take longer

bool WaitUntil(const std::function<bool()>& done, int ms = kEventLimit) {
    return testsupport::WaitUntil(done, std::chrono::milliseconds(ms), [] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        platform::ui::RunPendingHandOffs();
    });
}

using playertest::IsBlack;
using playertest::IsBlue;
using playertest::IsRed;

// Remembers the size every picture it is shown is handed over at: a planar picture left for
// the view to convert, at the size it is asked to be converted to.
class SizeRecordingView : public TAVView {
public:
    void DisplayFrame(AVFrame* frame) override {
        const std::optional<TFitAsk> ask = AttachedFitAsk(frame);
        sizes.push_back(ask ? ask->target : QSize(frame->width, frame->height));
        leftToConvert = ask.has_value();
        TAVView::DisplayFrame(frame);
    }
    bool Shown(QSize size) const { return !sizes.empty() && sizes.back() == size; }
    std::vector<QSize> sizes;
    bool leftToConvert = false;  // the last picture came planar, for the view to convert
};

class PaintedSize : public testing::Test {
protected:
    void SetUp() override {
        UsePlatformUiDispatcher();
        player.SetFrameDrop(false);
        player.SetLoop(true);  // plays on for as long as a busy machine makes the test take
        view.SetConvertToPaintedSize(true);
        view.resize(400, 200);
        view.SetPlayer(&player);
        view.show();
    }
    void TearDown() override {
        player.CloseMovie();
        view.SetPlayer(nullptr);
    }
    void Open() { player.OpenMovie(MediaPath("redblue.mp4"), false, true); }
    // The stream is 640 x 368 (640 x 360 rounded); its 640 x 360 of picture fitted into 400 x 200
    // is 356 x 200.
    const QSize stream{640, 368};
    const QSize fitted{356, 200};
    TAVPlayer player;
    SizeRecordingView view;
};

TEST_F(PaintedSize, AViewThatOnlyPaintsGetsPicturesOfItsPaintedSize) {
    Open();
    ASSERT_TRUE(WaitUntil([&] { return view.Shown(fitted); }));
    // Asked when the views learn the stream's size: the first picture is converted so already.
    EXPECT_EQ(view.sizes.front(), fitted);
    EXPECT_EQ(view.Bitmap().size(), fitted);
    EXPECT_EQ(player.VideoWidth(), 640);
    EXPECT_EQ(player.VideoHeight(), 368);
    EXPECT_EQ(player.Sar().num, player.Sar().den);  // the stream's, not the converted picture's
    // Painted where the stream's picture would be: red left, blue right, black bars.
    const QImage shot = view.grab().toImage();
    const QRect picture(22, 0, 356, 200);
    EXPECT_TRUE(IsRed(shot.pixel(picture.left() + 40, 100))) << std::hex << shot.pixel(62, 100);
    EXPECT_TRUE(IsBlue(shot.pixel(picture.right() - 40, 100)));
    EXPECT_TRUE(IsBlack(shot.pixel(picture.left() - 5, 100)));
    EXPECT_TRUE(IsBlack(shot.pixel(picture.right() + 5, 100)));
}

// Painted into a 32-bit bitmap, the picture is converted straight into it, only within the
// painted region; the same pixels as the view's own bitmap painted.
TEST_F(PaintedSize, APaintConvertsThePictureStraightIntoThePaintedRegion) {
    Open();
    ASSERT_TRUE(WaitUntil([&] { return view.Shown(fitted); }));
    player.Pause();
    ASSERT_TRUE(WaitUntil([&] { return player.Paused(); }));
    const QRect picture(22, 0, 356, 200);
    const QRgb marker = 0xFF00FF00u;
    QImage direct(view.size(), QImage::Format_RGB32);
    direct.fill(marker);
    view.render(&direct);
    // A part of the view: nothing outside it is written.
    QImage part(view.size(), QImage::Format_RGB32);
    part.fill(marker);
    const QRect region(100, 50, 37, 20);
    view.render(&part, region.topLeft(), QRegion(region));  // drawn where it is in the view
    int outside = 0, inside = 0;
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x) {
            const bool in = region.contains(x, y);
            if (!in) outside += part.pixel(x, y) != marker;
            if (in) inside += part.pixel(x, y) != direct.pixel(x, y);
        }
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(inside, 0);
    const QImage bitmap = view.Bitmap().copy();  // the held picture converted on its own
    ASSERT_EQ(bitmap.size(), fitted);
    int differ = 0;
    for (int y = 0; y < fitted.height(); ++y)
        for (int x = 0; x < fitted.width(); ++x)
            differ += direct.pixel(picture.left() + x, y) != bitmap.pixel(x, y);
    EXPECT_EQ(differ, 0);
}

TEST_F(PaintedSize, AResizedViewGetsPicturesOfItsNewSize) {
    Open();
    ASSERT_TRUE(WaitUntil([&] { return view.Shown(fitted); }));
    view.resize(200, 100);  // 640 x 360 fitted: 178 x 100
    ASSERT_TRUE(WaitUntil([&] { return view.Shown(QSize(178, 100)); }));
    const QImage shot = view.grab().toImage();
    EXPECT_TRUE(IsRed(shot.pixel(11 + 20, 50)));
    EXPECT_TRUE(IsBlue(shot.pixel(11 + 178 - 20, 50)));
    view.resize(1280, 720);  // larger than the stream: the view scales the stream's pictures
    EXPECT_TRUE(WaitUntil([&] { return view.Shown(stream); }));
}

// A view painting the stream's picture at its own size converts it too, straight into what it
// paints: one pass, where the player's conversion and the paint's copy of it were two.
TEST_F(PaintedSize, AViewOfTheStreamsOwnSizeConvertsThePicturesItself) {
    view.resize(stream);
    Open();
    // The picture is the stream's 640 x 360 without the rounding's rows.
    const QSize picture{640, 360};
    ASSERT_TRUE(WaitUntil([&] { return view.Shown(picture) && view.leftToConvert; }));
    player.Pause();
    ASSERT_TRUE(WaitUntil([&] { return player.Paused(); }));
    const QImage shot = view.grab().toImage();
    EXPECT_TRUE(IsRed(shot.pixel(40, 180)));
    EXPECT_TRUE(IsBlue(shot.pixel(600, 180)));
    EXPECT_EQ(view.Bitmap().size(), picture);
}

// A display handler is given the stream's pictures; so is every view then.
TEST_F(PaintedSize, ADisplayHandlerGetsTheStreamsSize) {
    std::vector<QSize> handed;
    player.OnVideoDisplay = [&](TAVPlayer*, AVFrame* frame) {
        handed.emplace_back(frame->width, frame->height);
        QImage copy;
        player.DrawVideo(copy, frame);  // the handler's copy is the stream's picture
        EXPECT_EQ(copy.size(), QSize(frame->width, frame->height));
    };
    Open();
    ASSERT_TRUE(WaitUntil([&] { return handed.size() >= 20; }));
    for (const QSize& size : handed) EXPECT_EQ(size, stream);
    for (const QSize& size : view.sizes) EXPECT_EQ(size, stream);
    EXPECT_EQ(view.Bitmap().size(), stream);
    player.OnVideoDisplay = nullptr;
}

// A handler or a second view that comes while pictures for the view's painted size are queued
// gets those pictures converted (BGRA), then the stream's.
TEST_F(PaintedSize, AHandlerOrViewThatComesLaterGetsConvertedPictures) {
    Open();
    ASSERT_TRUE(WaitUntil([&] { return view.Shown(fitted); }));
    std::vector<int> formats;
    player.OnVideoDisplay = [&](TAVPlayer*, AVFrame* frame) { formats.push_back(frame->format); };
    SizeRecordingView other;
    other.resize(400, 200);
    other.show();
    other.SetPlayer(&player);
    ASSERT_TRUE(WaitUntil([&] { return formats.size() >= 20; }));
    player.OnVideoDisplay = nullptr;
    for (const int format : formats) EXPECT_EQ(format, AV_PIX_FMT_BGRA);
    EXPECT_EQ(other.Bitmap().size(), stream);
    other.SetPlayer(nullptr);
}

// Without the property, or beside a view that needs the pictures as they are, nothing changes.
TEST_F(PaintedSize, TheStreamsSizeWhereAnyViewNeedsIt) {
    for (const bool secondView : {false, true}) {
        SCOPED_TRACE(secondView ? "beside a view without the property" : "the property off");
        SizeRecordingView other;
        other.resize(400, 200);
        other.show();
        if (secondView)
            other.SetPlayer(&player);
        else
            view.SetConvertToPaintedSize(false);
        Open();
        ASSERT_TRUE(WaitUntil([&] { return view.sizes.size() >= 20; }));
        for (const QSize& size : view.sizes) EXPECT_EQ(size, stream);
        player.CloseMovie();
        other.SetPlayer(nullptr);
        view.SetConvertToPaintedSize(true);
        view.sizes.clear();
    }
}

}  // namespace
