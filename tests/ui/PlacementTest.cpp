#include "platform/ui/Placement.h"

#include <gtest/gtest.h>

using platform::ui::CentredTopLeft;

namespace {

struct Case {
    QRect available;
    QSize window;
    QPoint expected;
};

TEST(CentredTopLeft, CentresOnTheAvailableAreaAndNeverStartsOffIt) {
    const Case cases[] = {
        {{0, 0, 1920, 1080}, {800, 600}, {560, 240}},
        {{0, 0, 801, 601}, {800, 600}, {0, 0}},            // odd remainder rounds down
        {{0, 0, 800, 600}, {800, 600}, {0, 0}},            // exactly the screen
        {{0, 0, 640, 480}, {800, 600}, {0, 0}},            // larger than the screen: its corner
        {{1920, 40, 1280, 984}, {320, 240}, {2400, 412}},  // second screen below a panel
        {{0, 0, 1024, 400}, {800, 600}, {112, 0}},         // too tall only
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CentredTopLeft(c.available, c.window), c.expected)
            << "area " << c.available.width() << "x" << c.available.height() << "+"
            << c.available.x() << "+" << c.available.y() << ", window " << c.window.width() << "x"
            << c.window.height();
    }
}

}  // namespace
