#pragma once
// Drawing a bitmap subtitle into a 32-bit picture (bytes blue, green, red, alpha).

#include <cstdint>

#include "client/player/FFmpeg.h"

// Blends the palettised rectangle (index plane data[0], palette of 32-bit ARGB entries data[1])
// into the BGRA picture of width x height pixels whose rows are lineSize bytes apart. The
// rectangle is clipped to the picture (it is moved inside when it sticks out); each pixel's
// colour bytes mix with the palette colour by its alpha, the picture's alpha byte stays as it
// was. Indices beyond the palette's nb_colors count as transparent. Anything but a bitmap
// rectangle is left alone.
void BlendSubtitleRect(std::uint8_t* picture, int lineSize, int width, int height,
                       const AVSubtitleRect& rect);
