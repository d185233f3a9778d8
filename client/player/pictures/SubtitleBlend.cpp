/*
 * Draws a palettised subtitle over a BGRA picture in place: the rectangle is fitted into the
 * picture, then each pixel's palette entry is looked up and mixed in by its alpha.
 */
#include "client/player/pictures/SubtitleBlend.h"

#include <algorithm>

namespace {

// Weighted mean, rounded down: 100 under 200 at alpha 128 gives 38300 / 255 = 150. Alpha 255
// yields the source exactly.
std::uint8_t Mix(std::uint8_t destination, std::uint32_t source, std::uint32_t alpha) {
    return static_cast<std::uint8_t>((destination * (255u - alpha) + alpha * source) / 255u);
}

}  // namespace

void BlendSubtitleRect(std::uint8_t* picture, int lineSize, int width, int height,
                       const AVSubtitleRect& rect) {
    if (rect.type != SUBTITLE_BITMAP || !picture || !rect.data[0] || !rect.data[1]) return;
    // Size is limited before position, so the upper bounds below cannot go negative for a
    // non-negative picture size. At width 1280, a 200 wide rectangle at x 1200 moves to 1080.
    const int w = std::clamp(rect.w, 0, width);
    const int h = std::clamp(rect.h, 0, height);
    const int x = std::clamp(rect.x, 0, width - w);
    const int y = std::clamp(rect.y, 0, height - h);
    const auto* palette = reinterpret_cast<const std::uint32_t*>(rect.data[1]);
    const int colours = std::clamp(rect.nb_colors, 0, 256);

    for (int row = 0; row < h; ++row) {
        const std::uint8_t* source =
            rect.data[0] + static_cast<std::ptrdiff_t>(row) * rect.linesize[0];
        std::uint8_t* destination = picture + static_cast<std::ptrdiff_t>(y + row) * lineSize +
                                    static_cast<std::ptrdiff_t>(x) * 4;
        for (int column = 0; column < w; ++column, destination += 4) {
            const int index = source[column];
            if (index >= colours) continue;
            const std::uint32_t colour = palette[index];
            const std::uint32_t alpha = colour >> 24;
            if (alpha == 0) continue;
            destination[0] = Mix(destination[0], colour & 0xFF, alpha);
            destination[1] = Mix(destination[1], (colour >> 8) & 0xFF, alpha);
            destination[2] = Mix(destination[2], (colour >> 16) & 0xFF, alpha);
        }
    }
}
