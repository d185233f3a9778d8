#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "client/player/pictures/SubtitleBlend.h"

namespace {

// A BGRA picture with padded rows, filled with one colour and a marker alpha.
struct Picture {
    static constexpr int kWidth = 8, kHeight = 6, kLineSize = 48;  // 12 pixels a row
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(kLineSize * kHeight, 0);
    Picture(std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t a) {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kLineSize / 4; ++x) {
                std::uint8_t* p = &bytes[y * kLineSize + x * 4];
                p[0] = b, p[1] = g, p[2] = r, p[3] = a;
            }
    }
    const std::uint8_t* At(int x, int y) const { return &bytes[y * kLineSize + x * 4]; }
    void Blend(const AVSubtitleRect& rect) {
        BlendSubtitleRect(bytes.data(), kLineSize, kWidth, kHeight, rect);
    }
};

// A rectangle of one palette index everywhere, with palette entry 1 = colour.
struct Rect {
    std::vector<std::uint8_t> indices;
    std::array<std::uint32_t, 256> palette{};
    AVSubtitleRect rect{};
    Rect(int x, int y, int w, int h, std::uint32_t argb, int lineSize = 0) {
        lineSize = lineSize ? lineSize : w;
        indices.assign(static_cast<std::size_t>(lineSize) * h, 1);
        palette[1] = argb;
        rect.type = SUBTITLE_BITMAP;
        rect.x = x, rect.y = y, rect.w = w, rect.h = h;
        rect.nb_colors = 2;
        rect.data[0] = indices.data();
        rect.linesize[0] = lineSize;
        rect.data[1] = reinterpret_cast<std::uint8_t*>(palette.data());
    }
};

TEST(BlendSubtitleRect, MixesColourBytesByAlphaAndKeepsByteThree) {
    struct Case {
        std::uint32_t argb;
        std::array<int, 4> expected;  // b, g, r, a of a covered pixel over (100, 50, 200, 7)
    };
    const Case cases[] = {
        {0x00FFFFFFu, {100, 50, 200, 7}},  // transparent: untouched
        {0x80FF0000u, {(100 * 127) / 255, (50 * 127) / 255, (200 * 127 + 128 * 255) / 255, 7}},
        {0xFF102030u, {0x30, 0x20, 0x10, 7}},  // opaque: the palette colour
    };
    for (const Case& c : cases) {
        Picture picture(100, 50, 200, 7);
        Rect rect(1, 1, 2, 2, c.argb);
        picture.Blend(rect.rect);
        const std::uint8_t* p = picture.At(2, 2);
        EXPECT_EQ((std::array<int, 4>{p[0], p[1], p[2], p[3]}), c.expected) << std::hex << c.argb;
        const std::uint8_t* outside = picture.At(3, 3);
        EXPECT_EQ((std::array<int, 4>{outside[0], outside[1], outside[2], outside[3]}),
                  (std::array<int, 4>{100, 50, 200, 7}));
    }
}

TEST(BlendSubtitleRect, ClipsToThePictureAndWritesOnlyInsideItsRows) {
    struct Case {
        int x, y, w, h;
        int firstX, firstY, lastX, lastY;  // covered area after clipping
    };
    const Case cases[] = {
        {6, 4, 4, 4, 4, 2, 7, 5},    // sticks out right and bottom: moved inside
        {-3, -2, 3, 2, 0, 0, 2, 1},  // negative position: moved to the corner
        {0, 0, 20, 20, 0, 0, 7, 5},  // larger than the picture: clipped to it
    };
    for (const Case& c : cases) {
        Picture picture(0, 0, 0, 0);
        Rect rect(c.x, c.y, c.w, c.h, 0xFFFFFFFFu, 24);
        picture.Blend(rect.rect);
        for (int y = 0; y < Picture::kHeight; ++y)
            for (int x = 0; x < Picture::kLineSize / 4; ++x) {
                const bool covered = x >= c.firstX && x <= c.lastX && y >= c.firstY && y <= c.lastY;
                EXPECT_EQ(picture.At(x, y)[0], covered ? 255 : 0)
                    << c.x << "," << c.y << " at " << x << "," << y;
                EXPECT_EQ(picture.At(x, y)[3], 0);
            }
    }
}

TEST(BlendSubtitleRect, IgnoresIndicesPastThePaletteAndOtherRectangles) {
    Picture picture(1, 2, 3, 4);
    Rect rect(0, 0, 2, 2, 0xFFFFFFFFu);
    rect.rect.nb_colors = 1;  // index 1 is not part of the palette
    picture.Blend(rect.rect);
    EXPECT_EQ(picture.At(0, 0)[0], 1);

    Rect text(0, 0, 2, 2, 0xFFFFFFFFu);
    text.rect.type = SUBTITLE_ASS;
    picture.Blend(text.rect);
    EXPECT_EQ(picture.At(0, 0)[0], 1);
}

}  // namespace
