#pragma once
// Nearest-neighbour scaling of a 32-bit bitmap straight into another 32-bit bitmap: the fitted
// paint's cheap path, each output pixel the source pixel under its centre, made opaque.

#include <QImage>
#include <QRect>

// Writes the part `part` (in the scaled picture's coordinates, within 0,0 .. size) of `source`
// scaled to `size` into `target`, whose pixel (0, 0) of the scaled picture is at `origin`.
// Both bitmaps are 32 bits a pixel; `target` must hold the whole part.
void ScaleNearest32(const QImage& source, QSize size, const QRect& part, QImage& target,
                    QPoint origin);
