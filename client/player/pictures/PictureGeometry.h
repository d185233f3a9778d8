#pragma once
// Picture sizes handed to the views, and the fitted place of a picture in a view.

#include <QRect>

#include "client/player/FFmpeg.h"

// The nearest multiple of 16 (halves round up), at least 16: (n + 8) with its low four bits
// cleared, on the 32-bit value.
int RoundTo16(int n);

// Fits the picture into the view, keeping its shape: the picture's aspect (the sample aspect
// ratio, square when its numerator is 0 or the ratio is not positive, times width / height)
// decides the size, which is even in both directions (or 1 where even would be 0); picture
// becomes that size centred in view.
// Returns the aspect. A view without area returns 1.0 and leaves picture as it was.
float CalculateDisplayRect(AVRational sar, QRect& picture, const QRect& view);
