/*
 * Copies 32-bit pixels between plain memory buffers and QImage bitmaps, clipping to the smaller of
 * the two sizes. TAVBitmap puts a fixed-size picture over the two copy functions: it adapts the
 * bitmap when writing to it and insists on an equal size when reading from it. Pixels are moved
 * byte for byte, with no conversion between the accepted formats.
 */
#include "client/player/pictures/AVBitmap.h"

#include "client/player/FFmpeg.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

constexpr int kBytesPerPixel = 4;

// Formats whose pixels are the bytes blue, green, red, alpha in memory on this machine.
bool IsBgra32(const QImage& image) {
    // Qt defines these formats as 0xAARRGGBB words, which lie in memory as blue, green, red, alpha
    // only when the low byte comes first.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN,
                  "QImage 32-bit formats are BGRA only on little endian");
    switch (image.format()) {
        case QImage::Format_ARGB32:
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32_Premultiplied:
            return true;
        default:
            return false;
    }
}

// Copies rows x rowBytes bytes; one block move when neither side pads its rows.
void CopyRows(std::uint8_t* destination, int destinationPitch, const std::uint8_t* source,
              int sourcePitch, int rowBytes, int rows) {
    if (destinationPitch == rowBytes && sourcePitch == rowBytes) {
        std::memcpy(destination, source,
                    static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(rows));
        return;
    }
    av_image_copy_plane(destination, destinationPitch, source, sourcePitch, rowBytes, rows);
}

}  // namespace

void CopyBufferToBitmap(const std::uint8_t* buffer, QImage& bitmap, int width, int height) {
    if (!buffer || width <= 0 || height <= 0 || bitmap.isNull() || !IsBgra32(bitmap)) {
        return;
    }
    // Only the copied part is clipped; the buffer's pitch still follows the full width. A 640
    // pixel wide buffer and a 320 pixel wide bitmap give steps of 2560 bytes and copies of 1280,
    // the left half.
    const int copyWidth = std::min(width, bitmap.width());
    const int copyHeight = std::min(height, bitmap.height());
    // bits() detaches the image, so other QImage objects sharing its pixels keep their content.
    std::uint8_t* mapped = bitmap.bits();
    if (!mapped) {
        return;
    }
    CopyRows(mapped, static_cast<int>(bitmap.bytesPerLine()), buffer, width * kBytesPerPixel,
             copyWidth * kBytesPerPixel, copyHeight);
}

void CopyBitmapToBuffer(std::uint8_t* buffer, const QImage& bitmap, int width, int height) {
    if (!buffer || width <= 0 || height <= 0 || bitmap.isNull() || !IsBgra32(bitmap)) {
        return;
    }
    const int copyWidth = std::min(width, bitmap.width());
    const int copyHeight = std::min(height, bitmap.height());
    // constBits() reads the shared pixels without making a copy.
    const std::uint8_t* mapped = bitmap.constBits();
    if (!mapped) {
        return;
    }
    CopyRows(buffer, width * kBytesPerPixel, mapped, static_cast<int>(bitmap.bytesPerLine()),
             copyWidth * kBytesPerPixel, copyHeight);
}

void SetOpaqueAlpha(std::uint8_t* pixels, int width, int height, int rowStep) {
    if (!pixels || width <= 0 || height <= 0) {
        return;
    }
    std::ptrdiff_t step = rowStep;
    std::uint8_t* row = pixels;
    if (step < 0) {
        // With height 3 and a step of -8 the walk starts at byte 16 and goes on to 8 and 0.
        row = pixels + std::abs(step) * (height - 1);
    }
    for (int y = 0; y < height; ++y, row += step) {
        for (int x = 0; x < width; ++x) {
            row[x * kBytesPerPixel + 3] = 255;
        }
    }
}

TAVBitmap::TAVBitmap(std::uint8_t* ABuf, int VideoWidth, int VideoHeight)
    : FBuffer(ABuf), FVideoWidth(VideoWidth), FVideoHeight(VideoHeight) {}

void TAVBitmap::CopyDataToBitmap(QImage& ABitmap) const {
    // A bitmap of the right size keeps its own 32-bit format; otherwise it is replaced by a new
    // ARGB32 image.
    if (ABitmap.width() != FVideoWidth || ABitmap.height() != FVideoHeight || !IsBgra32(ABitmap)) {
        ABitmap = QImage(FVideoWidth, FVideoHeight, QImage::Format_ARGB32);
    }
    CopyBufferToBitmap(FBuffer, ABitmap, FVideoWidth, FVideoHeight);
}

void TAVBitmap::CopyDataFromBitmap(const QImage& ABitmap) {
    if (ABitmap.width() != FVideoWidth) {
        throw std::runtime_error("Bitmap Width incorrect");
    }
    if (ABitmap.height() != FVideoHeight) {
        throw std::runtime_error("Bitmap Height incorrect");
    }
    // The format is not part of the checks above: a bitmap that is not 32-bit leaves the picture
    // unchanged.
    CopyBitmapToBuffer(FBuffer, ABitmap, FVideoWidth, FVideoHeight);
}
