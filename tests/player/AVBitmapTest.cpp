/*
 * Copies pictures between a raw buffer of four bytes per pixel and a QImage, in both directions,
 * and fills the alpha bytes of rows that carry padding. The copy tests start from a Picture, whose
 * patterned bytes expose a shifted or swapped copy and whose tail exposes a write past the end.
 * Expected values come from byte offsets, so the tests fix the memory order B, G, R, A as well as
 * the sizes.
 */
#include "client/player/pictures/AVBitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace {

// A picture whose every byte differs from its neighbours, plus guard bytes behind it.
struct Picture {
    Picture(int w, int h)
        : width(w), height(h), bytes(static_cast<std::size_t>(w * h * 4 + kGuard), 0xEE) {
        for (int i = 0; i < w * h * 4; ++i) {
            // Steps by 7 and wraps at 256: byte 36 holds 253 and byte 37 holds 4. Because 7 is
            // odd, a value comes back only after 256 bytes.
            bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 7 + 1);
        }
    }
    static constexpr int kGuard = 64;
    bool GuardIntact() const {
        for (std::size_t i = bytes.size() - kGuard; i < bytes.size(); ++i) {
            if (bytes[i] != 0xEE) {
                return false;
            }
        }
        return true;
    }
    int width;
    int height;
    std::vector<std::uint8_t> bytes;
};

TEST(AVBitmapTest, CopyToBitmapSizesItAndKeepsTheByteOrder) {
    Picture picture(5, 3);
    TAVBitmap bitmap(picture.bytes.data(), picture.width, picture.height);
    // Starts at another size than the picture, so the size check below passes only if the copy
    // resizes the bitmap.
    QImage image(2, 2, QImage::Format_ARGB32);
    bitmap.CopyDataToBitmap(image);
    ASSERT_EQ(image.size(), QSize(5, 3));
    const QRgb pixel = image.pixel(1, 2);  // bytes B, G, R, A of pixel (1, 2)
    // Pixel (1, 2) is number 11 of the picture and starts at byte 44, so blue, green, red and
    // alpha are 53, 60, 67 and 74.
    const std::uint8_t* p = picture.bytes.data() + (2 * 5 + 1) * 4;
    EXPECT_EQ(qBlue(pixel), p[0]);
    EXPECT_EQ(qGreen(pixel), p[1]);
    EXPECT_EQ(qRed(pixel), p[2]);
    EXPECT_EQ(qAlpha(pixel), p[3]);
}

TEST(AVBitmapTest, RoundTripThroughABitmapGivesThePictureBack) {
    Picture source(7, 4);
    QImage image;
    TAVBitmap(source.bytes.data(), 7, 4).CopyDataToBitmap(image);
    Picture target(7, 4);
    // The pixels are cleared so that only the copy can make them equal to the source. The guard
    // keeps its value because the comparison below covers the whole vector, tail included.
    std::fill(target.bytes.begin(), target.bytes.end() - Picture::kGuard, 0);
    TAVBitmap(target.bytes.data(), 7, 4).CopyDataFromBitmap(image);
    EXPECT_EQ(target.bytes, source.bytes);
}

TEST(AVBitmapTest, CopyFromABitmapOfAnotherSizeIsRefused) {
    Picture picture(6, 4);
    const std::vector<std::uint8_t> before = picture.bytes;
    TAVBitmap bitmap(picture.bytes.data(), 6, 4);
    struct Case {
        int width;
        int height;
        const char* message;
    };
    // The last case is wrong in both directions and expects the width message, so the width has to
    // be checked first.
    const Case cases[] = {{5, 4, "Bitmap Width incorrect"},
                          {6, 3, "Bitmap Height incorrect"},
                          {5, 3, "Bitmap Width incorrect"}};
    for (const auto& c : cases) {
        QImage image(c.width, c.height, QImage::Format_ARGB32);
        image.fill(0);
        try {
            bitmap.CopyDataFromBitmap(image);
            ADD_FAILURE() << "no error for " << c.width << "x" << c.height;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    EXPECT_EQ(picture.bytes, before);
}

TEST(AVBitmapTest, CopiesStayInsideBothBuffers) {
    // The routines take the sizes from the caller; a smaller bitmap gets only what fits, and a
    // larger one fills the buffer without running past it.
    Picture picture(8, 8);
    QImage small(3, 2, QImage::Format_ARGB32);
    small.fill(0);
    CopyBufferToBitmap(picture.bytes.data(), small, 8, 8);
    // The last pixel that fits in the small bitmap. Its blue byte is at offset 40, because rows of
    // the buffer stay eight pixels wide even when three are copied.
    EXPECT_EQ(small.pixel(2, 1) & 0xFF, picture.bytes[(1 * 8 + 2) * 4]);

    QImage large(10, 10, QImage::Format_ARGB32);
    large.fill(0x11223344);
    CopyBitmapToBuffer(picture.bytes.data(), large, 8, 8);
    EXPECT_TRUE(picture.GuardIntact());
    // The fill value is written as ARGB, so its lowest byte, blue, comes first in memory.
    EXPECT_EQ(picture.bytes[0], 0x44);

    QImage wrongFormat(8, 8, QImage::Format_RGB888);
    wrongFormat.fill(0);
    const std::vector<std::uint8_t> before = picture.bytes;
    CopyBitmapToBuffer(picture.bytes.data(), wrongFormat, 8, 8);
    EXPECT_EQ(picture.bytes, before);
}

TEST(SetOpaqueAlphaTest, NegativeStepChangesTheSameRowsFromTheOtherEnd) {
    constexpr int kWidth = 3, kHeight = 4, kStep = 20;  // 8 bytes of padding per row
    std::vector<std::uint8_t> forward(kStep * kHeight, 0);
    std::vector<std::uint8_t> backward(kStep * kHeight, 0);
    SetOpaqueAlpha(forward.data(), kWidth, kHeight, kStep);
    SetOpaqueAlpha(backward.data(), kWidth, kHeight, -kStep);
    EXPECT_EQ(forward, backward);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kStep; ++x) {
            // In a row of 20 bytes only bytes 3, 7 and 11 become 255; the padding from 12 to 19
            // must stay 0. Both calls get the start of the buffer, whatever the sign of the step.
            const bool alpha = x < kWidth * 4 && x % 4 == 3;
            EXPECT_EQ(forward[static_cast<std::size_t>(y * kStep + x)], alpha ? 255 : 0)
                << y << "," << x;
        }
    }
}

}  // namespace
