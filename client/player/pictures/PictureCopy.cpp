/*
 * Copies a converted BGRA picture into a 32-bit QImage. Unusable input is refused before the
 * bitmap is touched; then the pixels go over as one block or row by row, and the alpha bytes are
 * overwritten last if asked.
 */
#include "client/player/pictures/PictureCopy.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "client/player/pictures/AVBitmap.h"
#include "client/player/pictures/PictureGeometry.h"

namespace {

bool IsBgra32(const QImage& image) {
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN,
                  "QImage 32-bit formats are BGRA only on little endian");
    return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32 ||
           image.format() == QImage::Format_ARGB32_Premultiplied;
}

}  // namespace

bool CopyPictureToBitmap(const AVFrame* picture, QImage& bitmap, bool forceOpaque) {
    if (!picture || !picture->data[0] || picture->width <= 0 || picture->height <= 0 ||
        bitmap.isNull() || !IsBgra32(bitmap))
        return false;
    // Rounding goes to the nearest multiple, so it can fall below the picture's width: 1924 gives
    // 1920, while 1928 gives 1936.
    const int width = RoundTo16(picture->width);
    const int sourceLine = picture->linesize[0];
    std::uint8_t* bits = bitmap.bits();  // detaches a shared bitmap
    if (!bits) return false;
    // Read after bits(), since a detached copy may have another row length.
    const int pitch = static_cast<int>(bitmap.bytesPerLine());
    const int rows = std::min(picture->height, bitmap.height());

    int copiedWidth = width;
    if (pitch == sourceLine && bitmap.width() == width) {
        std::memcpy(bits, picture->data[0], static_cast<std::size_t>(width) * rows * 4);
    } else {
        // The line size may be negative, hence abs. With 7680 bytes a line, width 1920 and a 1280
        // pixel bitmap, 1280 pixels are copied.
        copiedWidth = std::min({std::abs(sourceLine) / 4, width, bitmap.width()});
        std::uint8_t* destination[4] = {bits, nullptr, nullptr, nullptr};
        int destinationLines[4] = {pitch, 0, 0, 0};
        const std::uint8_t* source[4] = {picture->data[0], nullptr, nullptr, nullptr};
        const int sourceLines[4] = {sourceLine, 0, 0, 0};
        av_image_copy(destination, destinationLines, source, sourceLines, AV_PIX_FMT_BGRA,
                      copiedWidth, rows);
    }
    if (forceOpaque) SetOpaqueAlpha(bits, copiedWidth, rows, pitch);
    return true;
}
