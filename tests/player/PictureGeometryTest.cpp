#include <gtest/gtest.h>

#include "client/player/pictures/PictureGeometry.h"

namespace {

TEST(RoundTo16, NearestMultipleOfSixteenAtLeastSixteen) {
    struct Case {
        int in, out;
    };
    const Case cases[] = {{1920, 1920}, {1080, 1088}, {1366, 1360}, {768, 768}, {10, 16},
                          {0, 16},      {-40, 16},    {24, 32},     {23, 16},   {721, 720}};
    for (const Case& c : cases) EXPECT_EQ(RoundTo16(c.in), c.out) << c.in;
}

TEST(CalculateDisplayRect, FitsAndCentresThePicture) {
    struct Case {
        AVRational sar;
        QRect picture, view, expected;
        float aspect;
    };
    const Case cases[] = {
        // Wide picture in a wider view: full height, bars left and right.
        {{0, 1}, {0, 0, 1920, 1088}, {0, 0, 800, 400}, {47, 0, 706, 400}, 1920.0f / 1088},
        {{1, 1}, {0, 0, 1920, 1080}, {0, 0, 800, 400}, {45, 0, 710, 400}, 1920.0f / 1080},
        // Non-square pixels; too wide for the view's height, so the width decides.
        {{4, 3}, {0, 0, 720, 576}, {0, 0, 800, 600}, {0, 60, 800, 480}, 720.0f * 4 / 3 / 576},
        // A ratio that is not positive counts as square pixels.
        {{-1, 2}, {0, 0, 640, 480}, {0, 0, 640, 480}, {0, 0, 640, 480}, 640.0f / 480},
        // The view's own offset is kept.
        {{0, 0}, {0, 0, 100, 100}, {10, 20, 300, 100}, {110, 20, 100, 100}, 1.0f},
        // Fitted to less than 2 rows (columns): one is left, not none.
        {{1, 1}, {0, 0, 4095, 2}, {0, 0, 640, 360}, {0, 179, 640, 1}, 4095.0f / 2},
        {{1, 1}, {0, 0, 2, 4095}, {0, 0, 640, 360}, {319, 0, 1, 360}, 2.0f / 4095},
    };
    for (const Case& c : cases) {
        QRect picture = c.picture;
        EXPECT_FLOAT_EQ(CalculateDisplayRect(c.sar, picture, c.view), c.aspect)
            << c.picture.width();
        EXPECT_EQ(picture, c.expected) << c.picture.width();
    }
}

TEST(CalculateDisplayRect, ViewWithoutAreaLeavesThePicture) {
    for (const QRect view : {QRect(0, 0, 0, 400), QRect(0, 0, 800, 0)}) {
        QRect picture(0, 0, 320, 240);
        EXPECT_FLOAT_EQ(CalculateDisplayRect({1, 1}, picture, view), 1.0f);
        EXPECT_EQ(picture, QRect(0, 0, 320, 240));
    }
}

}  // namespace
