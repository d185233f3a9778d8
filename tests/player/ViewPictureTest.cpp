// The view's hold on the pictures it is given: a picture laid out as its bitmap is shown from the
// picture's own buffer, held past the player's release; others are copied. And the refresh
// thread's sleep, which a picture ends early.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

#include "client/player/engine/RefreshWake.h"
#include "client/player/view/AVView.h"
#include "tests/player/TestMedia.h"

namespace {

// A counted BGRA picture of one colour (bytes blue, green, red, alpha).
AVFrame* Picture(int width, int height, std::uint32_t argb) {
    return playertest::BgraPicture(width, height, [argb](int, int) { return argb; });
}

constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;

TEST(ViewPicture, APictureOfTheBitmapsLayoutIsShownFromItsOwnBufferAndHeld) {
    TAVView view;
    view.SetVideoSize(64, 32);
    AVFrame* frame = Picture(64, 32, kRed);
    ASSERT_NE(frame, nullptr);
    const std::uint8_t* pixels = frame->data[0];
    view.DisplayFrame(frame);
    EXPECT_EQ(view.Bitmap().constBits(), pixels);
    EXPECT_EQ(view.Bitmap().size(), QSize(64, 32));
    // The player lets go of the picture once the views had it; the view still holds it.
    av_frame_free(&frame);
    EXPECT_EQ(view.Bitmap().pixel(10, 10), kRed);

    // Clearing paints the view's own bitmap, never the picture's buffer.
    AVFrame* second = Picture(64, 32, kBlue);
    AVFrame* kept = av_frame_clone(second);
    view.DisplayFrame(second);
    av_frame_free(&second);
    view.ClearView(0xFF000000u);
    EXPECT_EQ(view.Bitmap().pixel(10, 10), 0xFF000000u);
    EXPECT_NE(view.Bitmap().constBits(), kept->data[0]);
    EXPECT_EQ(*reinterpret_cast<const std::uint32_t*>(kept->data[0]), kBlue);
    av_frame_free(&kept);
}

TEST(ViewPicture, PicturesOfAnotherLayoutAreCopied) {
    struct Case {
        const char* name;
        int width;
        int height;
    };
    for (const Case& c : {Case{"narrower", 48, 32}, Case{"lower", 64, 16}, Case{"wider", 80, 32}}) {
        TAVView view;
        view.SetVideoSize(64, 32);
        AVFrame* frame = Picture(c.width, c.height, kRed);
        ASSERT_NE(frame, nullptr) << c.name;
        view.DisplayFrame(frame);
        EXPECT_NE(view.Bitmap().constBits(), frame->data[0]) << c.name;
        EXPECT_EQ(view.Bitmap().size(), QSize(64, 32)) << c.name;
        EXPECT_EQ(view.Bitmap().pixel(2, 2), kRed) << c.name;
        av_frame_free(&frame);
    }
    // Memory that is not a counted buffer (the cover's bitmap) is never held.
    TAVView view;
    view.SetVideoSize(64, 32);
    AVFrame* frame = Picture(64, 32, kBlue);
    AVFrame bare = *frame;
    bare.buf[0] = nullptr;
    view.DisplayFrame(&bare);
    EXPECT_NE(view.Bitmap().constBits(), frame->data[0]);
    EXPECT_EQ(view.Bitmap().pixel(2, 2), kBlue);
    av_frame_free(&frame);
}

// A Notify ends the sleep however long it was meant to be, also one that came before it.
TEST(RefreshWake, ANotifyEndsTheSleep) {
    TRefreshWake wake;
    wake.Notify();
    wake.Wait(600);  // returns at once: the notify came first
    std::thread notifier([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        wake.Notify();
    });
    wake.Wait(600);
    notifier.join();
    SUCCEED();
}

}  // namespace
