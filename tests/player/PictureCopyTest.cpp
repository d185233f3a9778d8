/*
 * Checks CopyPictureToBitmap against pictures built in memory, with no decoder or player involved.
 * Picture writes each pixel's coordinates into its colour bytes, and Expected rebuilds the same
 * value as a 32-bit word, so a pixel taken from the wrong row or column shows up as a mismatch.
 * The tests vary strides, bitmap size, alpha handling and row direction, then pass bitmaps for
 * which the copy must return false.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "client/player/pictures/PictureCopy.h"

namespace {

// A BGRA picture whose pixel (x, y) is (x, y, 7, alpha), rows lineSize bytes apart.
struct Picture {
    std::vector<std::uint8_t> bytes;
    AVFrame frame{};
    Picture(int width, int height, int lineSize, std::uint8_t alpha = 0) {
        // The 0xEE fill marks row padding: with 64 pixels and a lineSize of 320, bytes 256 to 319
        // of each row keep it, so copied padding cannot pass for picture.
        bytes.assign(static_cast<std::size_t>(lineSize) * height, 0xEE);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                std::uint8_t* p = &bytes[y * lineSize + x * 4];
                p[0] = static_cast<std::uint8_t>(x), p[1] = static_cast<std::uint8_t>(y), p[2] = 7,
                p[3] = alpha;
            }
        // The frame only borrows the vector's memory, so it is valid only while this Picture lives
        // and its bytes are not reallocated.
        frame.data[0] = bytes.data();
        frame.linesize[0] = lineSize;
        frame.width = width;
        frame.height = height;
        frame.format = AV_PIX_FMT_BGRA;
    }
};

std::uint32_t Expected(int x, int y, std::uint8_t alpha) {
    // Blue is the lowest byte, which matches the BGRA byte order on a little-endian machine.
    // Coordinates wrap at 256, as in Picture: x = 300 gives 44.
    return (std::uint32_t{alpha} << 24) | (7u << 16) | (static_cast<std::uint32_t>(y & 0xFF) << 8) |
           static_cast<std::uint32_t>(x & 0xFF);
}

TEST(CopyPictureToBitmap, CopiesThePictureWhateverTheStrides) {
    struct Case {
        int width, height, lineSize, bitmapWidth, bitmapHeight;
    };
    const Case cases[] = {
        {640, 360, 2560, 640, 360},  // strides agree: one block
        {300, 300, 1200, 300, 300},  // a cover: rows end before RoundTo16 (300) = 304
        {64, 32, 320, 64, 32},       // padded source rows
        {64, 32, 256, 40, 20},       // bitmap smaller than the picture
    };
    for (const Case& c : cases) {
        Picture picture(c.width, c.height, c.lineSize, 0xFF);
        QImage bitmap(c.bitmapWidth, c.bitmapHeight, QImage::Format_RGB32);
        bitmap.fill(0u);
        ASSERT_TRUE(CopyPictureToBitmap(&picture.frame, bitmap, false));
        for (int y = 0; y < c.bitmapHeight; ++y)
            for (int x = 0; x < c.bitmapWidth; ++x) {
                // Raw words are compared because pixel() would report an RGB32 bitmap as opaque
                // whatever its alpha byte holds.
                ASSERT_EQ(reinterpret_cast<const std::uint32_t*>(bitmap.constScanLine(y))[x],
                          Expected(x, y, 0xFF))
                    << c.width << "x" << c.height << " at " << x << "," << y;
            }
    }
}

TEST(CopyPictureToBitmap, ForcesOpaqueAlphaWhenAsked) {
    for (const bool opaque : {false, true}) {
        Picture picture(32, 4, 128, 0);
        QImage bitmap(32, 4, QImage::Format_ARGB32);
        ASSERT_TRUE(CopyPictureToBitmap(&picture.frame, bitmap, opaque));
        EXPECT_EQ(qAlpha(bitmap.pixel(31, 3)), opaque ? 255 : 0);
        EXPECT_EQ(qBlue(bitmap.pixel(31, 3)), 31);
    }
}

TEST(CopyPictureToBitmap, WalksBottomUpPictures) {
    Picture picture(16, 4, 64, 0xFF);
    // Byte 192 starts row 3, and the negative stride steps back towards row 0, so bitmap row 0
    // must hold y = 3.
    picture.frame.data[0] = picture.bytes.data() + 3 * 64;  // last row first
    picture.frame.linesize[0] = -64;
    QImage bitmap(16, 4, QImage::Format_RGB32);
    ASSERT_TRUE(CopyPictureToBitmap(&picture.frame, bitmap, false));
    EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(bitmap.constScanLine(0))[5],
              Expected(5, 3, 0xFF));
}

TEST(CopyPictureToBitmap, LeavesOtherBitmapsAlone) {
    Picture picture(16, 4, 64);
    QImage empty;
    EXPECT_FALSE(CopyPictureToBitmap(&picture.frame, empty, false));
    QImage rgb888(16, 4, QImage::Format_RGB888);
    EXPECT_FALSE(CopyPictureToBitmap(&picture.frame, rgb888, false));
}

}  // namespace
