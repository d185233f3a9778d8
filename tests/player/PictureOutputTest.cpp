#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/player/engine/AVPlayer.h"
#include "client/player/pictures/PictureGeometry.h"
#include "client/player/view/AVView.h"
#include "client/player/view/UiDispatcher.h"
#include "platform/ui/DialogRecorder.h"
#include "platform/ui/Synchronize.h"
#include "tests/player/Colours.h"
#include "tests/player/PlayerProbe.h"
#include "tests/player/TestMedia.h"
#include "tests/player/Waits.h"
#include "tests/support/WaitUntil.h"

namespace {

using playertest::MediaPath;

// Waits for an event: generous, so that a busy machine only makes the test take longer.
constexpr int kEventLimit = 30000;

// Keeps the user-interface thread serving hand-offs until done() or the time is up.
bool WaitUntil(const std::function<bool()>& done, int ms) {
    return testsupport::WaitUntil(done, std::chrono::milliseconds(ms), [] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        platform::ui::RunPendingHandOffs();
    });
}

void ServeFor(int ms) {
    WaitUntil([] { return false; }, ms);
}

using playertest::IsBlack;
using playertest::IsBlue;
using playertest::IsRed;

// A view that only counts what the player tells it.
class CountingView : public IAVView {
public:
    void DisplayFrame(AVFrame* frame) override {
        ++frames;
        lastWidth = frame->width;
        lastHeight = frame->height;
    }
    void SetVideoSize(int width, int height) override { sizes.emplace_back(width, height); }
    void ClearView(std::uint32_t argb) override { clears.push_back(argb); }
    void PlayerFreed(TAVPlayer*) override { freed = true; }
    int frames = 0, lastWidth = 0, lastHeight = 0;
    std::vector<std::pair<int, int>> sizes;
    std::vector<std::uint32_t> clears;
    bool freed = false;
};

class PictureOutput : public testing::Test {
protected:
    void SetUp() override { UsePlatformUiDispatcher(); }

    // A shown 800 x 400 view linked to the player.
    std::unique_ptr<TAVView> ShownView(TAVPlayer& player) {
        auto view = std::make_unique<TAVView>();
        view->resize(800, 400);
        view->SetPlayer(&player);
        view->show();
        return view;
    }
    // Waits until the view's bitmap shows red at the picture's left.
    static bool WaitForPicture(const TAVView& view, int ms = kEventLimit) {
        return WaitUntil(
            [&] { return !view.Bitmap().isNull() && !IsBlack(view.Bitmap().pixel(8, 8)); }, ms);
    }
    // The place of the view's picture, as the fitted paint computes it.
    static QRect Fitted(const TAVView& view) {
        QRect picture(QPoint(), view.PictureSize());
        CalculateDisplayRect(view.Player()->Sar(), picture, view.rect());
        return picture;
    }
};

TEST_F(PictureOutput, ShowsTheClipFittedWithBlackBars) {
    for (const std::string filters : {"", "hflip"}) {
        TAVPlayer player;
        player.SetVideoFilters(filters);
        auto view = ShownView(player);
        player.OpenMovie(MediaPath("redblue.mp4"), false, true);
        ASSERT_TRUE(WaitForPicture(*view)) << filters;
        EXPECT_EQ(view->Bitmap().size(), QSize(640, 368));
        const QRect picture = Fitted(*view);
        // Fitted by its 640 x 360 of picture, not the 368 rows rounded to 16; after filters of the
        // user's, which had the rounded rows for input, by what they made.
        EXPECT_EQ(picture, filters.empty() ? QRect(45, 0, 710, 400) : QRect(52, 0, 696, 400));
        const QImage shot = view->grab().toImage();
        const QRgb left = shot.pixel(picture.left() + 100, 150);
        const QRgb right = shot.pixel(picture.right() - 100, 150);
        if (filters.empty()) {
            EXPECT_TRUE(IsRed(left)) << std::hex << left;
            EXPECT_TRUE(IsBlue(right)) << std::hex << right;
        } else {  // the flip swaps the halves
            EXPECT_TRUE(IsBlue(left)) << std::hex << left;
            EXPECT_TRUE(IsRed(right)) << std::hex << right;
        }
        EXPECT_TRUE(IsBlack(shot.pixel(picture.left() - 10, 200)));
        EXPECT_TRUE(IsBlack(shot.pixel(picture.right() + 10, 200)));
    }
}

TEST_F(PictureOutput, ChangedVideoFiltersApplyToTheNextPictures) {
    TAVPlayer player;
    player.SetFrameDrop(false);  // every picture is shown, however late a busy machine makes it
    auto view = ShownView(player);
    player.OpenMovie(MediaPath("redblue.mp4"), false, true);
    ASSERT_TRUE(WaitForPicture(*view));
    EXPECT_TRUE(IsRed(view->Bitmap().pixel(100, 100)));
    player.SetVideoFilters("hflip");
    EXPECT_TRUE(player.FilterChanged());
    EXPECT_TRUE(WaitUntil([&] { return IsBlue(view->Bitmap().pixel(100, 100)); }, kEventLimit));
    EXPECT_FALSE(player.FilterChanged());
}

TEST_F(PictureOutput, AnUnparsableFilterEndsOnlyThePictures) {
    TAVPlayer player;
    player.SetVideoFilters("nosuchfilter");
    std::atomic<int> soundBuffers{0};
    const playertest::AtScopeEnd closeFirst([&player] { player.CloseMovie(); });
    player.OnAudioBuffer = [&](TAVPlayer*, std::uint8_t*, int) { ++soundBuffers; };
    auto view = ShownView(player);
    player.OpenMovie(MediaPath("redblue.mp4"), false, true);
    EXPECT_TRUE(WaitUntil([&] { return soundBuffers > 10; }, kEventLimit));
    ServeFor(500);
    const int later = soundBuffers;
    EXPECT_TRUE(WaitUntil([&] { return soundBuffers > later; }, kEventLimit));  // the sound goes on
    EXPECT_TRUE(view->Bitmap().isNull());
    EXPECT_FALSE(TAVPlayerProbe::VideoSelected(player));  // the video decoder thread has ended
    EXPECT_TRUE(player.Playing());
}

// Nothing of one open is found by the next: a sound-only file (its cover) or square pixels after
// anamorphic ones are shown with their own aspect ratio, and no decoder format stays behind.
TEST_F(PictureOutput, TheNextFileHasItsOwnAspectRatio) {
    TAVPlayer player;
    const auto square = [&] {
        const AVRational sar = player.Sar();
        return sar.num == 0 || sar.num == sar.den;
    };
    for (const char* next : {"mono22k.mp3", "av.mp4"}) {
        SCOPED_TRACE(next);
        player.OpenMovie(MediaPath("anamorphic.mp4"), false, true);
        ASSERT_TRUE(
            WaitUntil([&] { return player.Sar().num == 4 && player.Sar().den == 3; }, kEventLimit));
        EXPECT_NE(player.DecodedPixelFormat(), AV_PIX_FMT_NONE);
        player.CloseMovie();
        EXPECT_EQ(player.DecodedPixelFormat(), AV_PIX_FMT_NONE);
        EXPECT_TRUE(square());
        player.OpenMovie(MediaPath(next), false, true);
        ServeFor(300);
        EXPECT_TRUE(square()) << player.Sar().num << ":" << player.Sar().den;
        player.CloseMovie();
    }
}

TEST_F(PictureOutput, EveryViewGetsThePicture) {
    TAVPlayer player;
    auto first = ShownView(player);
    auto second = ShownView(player);
    player.OpenMovie(MediaPath("redblue.mp4"), false, true);
    EXPECT_TRUE(WaitForPicture(*first));
    EXPECT_TRUE(WaitForPicture(*second));
    EXPECT_TRUE(IsBlue(second->Bitmap().pixel(600, 100)));
}

TEST_F(PictureOutput, AViewWithoutPlayerFitsWithSquarePixels) {
    TAVView view;
    view.resize(400, 400);
    view.SetVideoSize(200, 100);
    view.ClearView(0xFFFF0000u);
    const QImage shot = view.grab().toImage();
    EXPECT_TRUE(IsRed(shot.pixel(200, 200)));
    EXPECT_TRUE(IsRed(shot.pixel(2, 102)));
    EXPECT_TRUE(IsBlack(shot.pixel(200, 97)));   // bar above
    EXPECT_TRUE(IsBlack(shot.pixel(200, 302)));  // bar below
    view.SetVideoSize(0, 0);
    EXPECT_TRUE(view.Bitmap().isNull());
    EXPECT_TRUE(IsBlack(view.grab().toImage().pixel(200, 200)));
}

TEST_F(PictureOutput, LinkingTheSamePlayerTwiceRegistersOnce) {
    TAVPlayer player;
    TAVView view;
    view.SetPlayer(&player);
    view.SetPlayer(&player);
    EXPECT_EQ(TAVPlayerProbe::ViewEntriesOf(player, &view), 1);
    view.SetPlayer(nullptr);
    EXPECT_EQ(TAVPlayerProbe::ViewEntries(player), 0);
}

TEST_F(PictureOutput, APlayerDestroyedWhileLinkedLeavesTheViewBlank) {
    auto player = std::make_unique<TAVPlayer>();
    auto view = ShownView(*player);
    player->OpenMovie(MediaPath("redblue.mp4"), false, true);
    ASSERT_TRUE(WaitForPicture(*view));
    player.reset();
    EXPECT_EQ(view->Player(), nullptr);
    EXPECT_TRUE(view->Bitmap().isNull());
    const QImage shot = view->grab().toImage();
    EXPECT_TRUE(IsBlack(shot.pixel(400, 200)));
}

TEST_F(PictureOutput, RoundedUpRowsOfAnUncompressedPictureAreBlack) {
    TAVPlayer player;
    auto view = ShownView(player);
    player.OpenMovie(MediaPath("raw1080.nut"), false, true);
    ASSERT_TRUE(WaitForPicture(*view));
    const QImage& bitmap = view->Bitmap();
    ASSERT_EQ(bitmap.size(), QSize(1920, 1088));
    EXPECT_EQ(player.VideoWidth(), 1920);
    EXPECT_EQ(player.VideoHeight(), 1088);
    for (int x : {0, 960, 1919}) EXPECT_TRUE(IsRed(bitmap.pixel(x, 1079))) << x;
    for (int y = 1080; y < 1088; ++y)
        for (int x = 0; x < 1920; x += 7)
            ASSERT_EQ(bitmap.pixel(x, y) & 0xFFFFFFu, 0u) << x << "," << y;
}

// A 1080p H.264 stream's pictures are rounded to 1 088 rows, the last 8 black: laid out by those,
// the picture would be 1 270 x 715 at the top of a 1 280 x 720 view, 5 black columns left and right
// and 5 black rows below. Laid out by its 1 080 rows it fills the view, with the view converting
// the pictures to its painted size or not.
TEST_F(PictureOutput, A1080pPictureFillsA720pViewToItsEdges) {
    for (const bool convert : {false, true}) {
        SCOPED_TRACE(convert ? "converted to the painted size" : "the stream's pictures");
        TAVPlayer player;
        auto view = ShownView(player);
        view->SetConvertToPaintedSize(convert);
        view->resize(1280, 720);
        player.OpenMovie(MediaPath("red1080.mp4"), false, true);
        ASSERT_TRUE(WaitForPicture(*view));
        EXPECT_EQ(player.VideoHeight(), 1088);
        // Twice: the second time the picture is painted as it came (converted by the paint when
        // it is left for the view to convert), not from the bitmap the first look asked for.
        for (int look = 1; look <= 2; ++look) {
            SCOPED_TRACE(look);
            if (look == 2) ServeFor(300);
            EXPECT_EQ(view->PictureSize(), QSize(1920, 1080));
            EXPECT_EQ(Fitted(*view), QRect(0, 0, 1280, 720));
            const QImage shot = view->grab().toImage();
            for (const QPoint at : {QPoint(0, 360), QPoint(1279, 360), QPoint(640, 0),
                                    QPoint(640, 719), QPoint(0, 719), QPoint(1279, 719)})
                EXPECT_TRUE(IsRed(shot.pixel(at)))
                    << at.x() << "," << at.y() << " " << std::hex << shot.pixel(at);
        }
    }
}

// Fitted into the view, a picture 2 048 times wider than high is less than a row high: it keeps
// one.
TEST_F(PictureOutput, APictureFarWiderThanHighPaintsARow) {
    TAVPlayer player;
    auto view = ShownView(player);
    view->resize(640, 360);
    player.OpenMovie(MediaPath("wide4095x2.mkv"), false, true);
    ASSERT_TRUE(WaitForPicture(*view));
    const QRect picture = Fitted(*view);
    EXPECT_EQ(picture, QRect(0, 179, 640, 1));
    const QImage shot = view->grab().toImage();
    for (int x : {0, 320, 639})
        EXPECT_TRUE(IsRed(shot.pixel(x, 179))) << std::hex << shot.pixel(x, 179);
    EXPECT_TRUE(IsBlack(shot.pixel(320, 178)));
}

TEST_F(PictureOutput, WithoutRgbModeTheViewSaysSoOncePerOpen) {
    auto recorder = platform::ui::Dialogs::InstallRecorder();
    TAVPlayer player;
    player.SetRGBMode(false);
    auto view = ShownView(player);
    const auto reports = [&] {
        const auto texts = recorder->Texts();
        return std::count(texts.begin(), texts.end(), "TAVView only support RGB Mode");
    };
    for (int open = 1; open <= 2; ++open) {
        player.OpenMovie(MediaPath("redblue.mp4"), false, true);
        EXPECT_TRUE(WaitUntil([&] { return reports() >= open; }, kEventLimit));
        ServeFor(400);  // more pictures, no more reports
        EXPECT_EQ(reports(), open);
        EXPECT_TRUE(IsBlack(view->Bitmap().pixel(8, 8)));
    }
}

TEST_F(PictureOutput, AFailingDisplayHandlerIsReportedOnceAndTheViewsGoOn) {
    auto recorder = platform::ui::Dialogs::InstallRecorder();
    TAVPlayer player;
    player.SetFrameDrop(false);  // every picture is shown, however late a busy machine makes it
    player.OnVideoDisplay = [](TAVPlayer*, AVFrame*) {
        throw std::runtime_error("handler failed");
    };
    CountingView counter;
    player.RegisterView(&counter);
    player.OpenMovie(MediaPath("redblue.mp4"), false, true);
    ASSERT_TRUE(WaitUntil([&] { return counter.frames >= 5; }, kEventLimit));
    EXPECT_EQ(recorder->Texts(), std::vector<std::string>{"handler failed"});
    player.CloseMovie();
    player.UnRegisterView(&counter);
}

TEST_F(PictureOutput, OnVideoDisplayComesBeforeTheViews) {
    TAVPlayer player;
    player.SetFrameDrop(false);  // every picture is shown, however late a busy machine makes it
    CountingView counter;
    int before = 0;
    player.OnVideoDisplay = [&](TAVPlayer* sender, AVFrame* frame) {
        EXPECT_EQ(sender, &player);
        EXPECT_EQ(frame->width, 640);
        if (counter.frames == 0) ++before;
    };
    player.RegisterView(&counter);
    player.OpenMovie(MediaPath("redblue.mp4"), false, true);
    ASSERT_TRUE(WaitUntil([&] { return counter.frames >= 5; }, kEventLimit));
    EXPECT_EQ(before, 1);
    EXPECT_EQ(counter.lastHeight, 368);
    ASSERT_FALSE(counter.sizes.empty());
    EXPECT_EQ(counter.sizes.back(), std::make_pair(640, 368));
    ASSERT_FALSE(counter.clears.empty());
    EXPECT_EQ(counter.clears.back(), 0xFF000000u);
    player.CloseMovie();
    EXPECT_EQ(counter.sizes.back(), std::make_pair(0, 0));
    player.UnRegisterView(&counter);
}

TEST_F(PictureOutput, SoundOnlyInputShowsTheCoverAboutEightTimesASecond) {
    for (const bool withCover : {true, false}) {
        TAVPlayer player;
        CountingView counter;
        if (withCover) {
            QImage cover(300, 300, QImage::Format_RGB32);
            cover.fill(0xFF00FF00u);
            player.SetCoverImage(cover);
        }
        player.RegisterView(&counter);
        player.OpenMovie(MediaPath("mono22k.mp3"), false, true);
        const int before = counter.frames;
        ServeFor(1000);
        const int shown = counter.frames - before;
        if (withCover) {
            EXPECT_GE(shown, 5);
            EXPECT_LE(shown, 11);
            EXPECT_EQ(counter.lastWidth, 300);
            EXPECT_NE(
                std::find(counter.sizes.begin(), counter.sizes.end(), std::make_pair(300, 300)),
                counter.sizes.end());
        } else {
            EXPECT_EQ(shown, 0);
        }
        player.CloseMovie();
        player.UnRegisterView(&counter);
    }
}

TEST_F(PictureOutput, TextSubtitlesAreRaisedFromTheirStartInOrder) {
    TAVPlayer player;
    std::mutex mutex;
    std::string pending;  // raised in this display pass, before its picture is shown
    struct Seen {
        std::string line;
        double firstPts;
    };
    std::vector<Seen> seen;
    player.OnSubtitle = [&](TAVPlayer*, const std::string& text, const std::string& ass) {
        std::lock_guard lock(mutex);
        pending = ass.empty() ? text : ass;
    };
    player.OnVideoDisplay = [&](TAVPlayer* sender, AVFrame* frame) {
        std::lock_guard lock(mutex);
        if (pending.empty()) return;
        if (seen.empty() || seen.back().line != pending)
            seen.push_back({pending, frame->pts * av_q2d(TAVPlayerProbe::VideoTimeBase(*sender))});
        pending.clear();
    };
    CountingView counter;
    player.RegisterView(&counter);
    player.OpenMovie(MediaPath("subtitles.mkv"), false, true);
    WaitUntil(
        [&] {
            std::lock_guard lock(mutex);
            return seen.size() >= 3;
        },
        kEventLimit);
    ServeFor(300);  // the last line stays the last one
    player.CloseMovie();
    player.UnRegisterView(&counter);
    std::lock_guard lock(mutex);
    ASSERT_EQ(seen.size(), 3u);
    const struct {
        const char* text;
        double start;
    } expected[] = {{"first line", 0.1}, {"second line", 0.5}, {"third line", 1.0}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NE(seen[i].line.find(expected[i].text), std::string::npos) << seen[i].line;
        EXPECT_GE(seen[i].firstPts, expected[i].start - 1e-6) << seen[i].line;
        EXPECT_LT(seen[i].firstPts, expected[i].start + 0.25) << seen[i].line;
    }
}

TEST_F(PictureOutput, DrawVideoCopiesIntoAnyBitmap) {
    TAVPlayer player;
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_BGRA;
    frame->width = 640;
    frame->height = 360;
    ASSERT_GE(av_frame_get_buffer(frame, 0), 0);
    ASSERT_EQ(frame->linesize[0], 2560);
    for (int y = 0; y < 360; ++y)
        for (int x = 0; x < 640; ++x)
            reinterpret_cast<std::uint32_t*>(frame->data[0] + y * frame->linesize[0])[x] =
                0xFF000000u | (x << 8) | y;
    QImage surface;
    player.DrawVideo(surface, frame);
    ASSERT_EQ(surface.size(), QSize(640, 360));
    EXPECT_EQ(surface.pixel(300, 200), 0xFF000000u | (300u << 8) | 200u);

    player.SetRGBMode(false);
    try {
        player.DrawVideo(surface, frame);
        ADD_FAILURE() << "no error outside RGB mode";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "TAVView only support RGB Mode");
    }
    av_frame_free(&frame);
}

}  // namespace

namespace {

// Largest sample magnitude of the sound handed to the mixer in the first 600 ms.
int LoudestSample(const std::string& audioFilters) {
    TAVPlayer player;
    player.SetAudioFilters(audioFilters);
    std::mutex mutex;
    int loudest = 0;
    player.OnAudioBuffer = [&](TAVPlayer*, std::uint8_t* buffer, int size) {
        const auto* samples = reinterpret_cast<const std::int16_t*>(buffer);
        std::lock_guard lock(mutex);
        for (int i = 0; i < size / 2; ++i) loudest = std::max(loudest, std::abs(int{samples[i]}));
    };
    player.OpenMovie(MediaPath("mono22k.wav"), false, true);
    ServeFor(600);
    player.CloseMovie();
    std::lock_guard lock(mutex);
    return loudest;
}

TEST(SoundFilters, AudioFiltersChangeWhatIsPlayed) {
    UsePlatformUiDispatcher();
    const int plain = LoudestSample("");
    const int halved = LoudestSample("volume=0.5");
    ASSERT_GT(plain, 10000);
    EXPECT_NEAR(halved, plain / 2, plain / 20);
}

}  // namespace
