#pragma once
// Copying a converted picture (BGRA, rows of a multiple of 16 pixels) into a 32-bit bitmap, as
// the views and DrawVideo do.

#include <QImage>

#include "client/player/FFmpeg.h"

// Copies the picture into the bitmap (32-bit BGRA formats only; others are left alone): one
// block when the bitmap's pitch is the picture's line size and the bitmap is RoundTo16 (picture
// width) wide, else row by row, rows of the smaller of |line size| / 4 and RoundTo16 (width)
// pixels. Nothing is written past the bitmap's own width and height, nothing read past a source
// row. With forceOpaque the alpha byte of every copied pixel becomes 255. Returns false when
// nothing could be copied.
bool CopyPictureToBitmap(const AVFrame* picture, QImage& bitmap, bool forceOpaque);
