#include "client/player/pictures/PictureGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

int RoundTo16(int n) {
    const auto rounded = static_cast<std::int32_t>((static_cast<std::uint32_t>(n) + 8u) & ~15u);
    return rounded <= 16 ? 16 : rounded;
}

namespace {

// Nearest integer, halves to even, then bit 0 cleared.
int EvenRound(double value) {
    return static_cast<int>(std::nearbyint(value)) & ~1;
}

}  // namespace

float CalculateDisplayRect(AVRational sar, QRect& picture, const QRect& view) {
    if (view.width() <= 0 || view.height() <= 0 || picture.width() <= 0 || picture.height() <= 0)
        return 1.0f;
    float aspect = sar.num != 0 && sar.den != 0 ? static_cast<float>(av_q2d(sar)) : 0.0f;
    if (aspect <= 0.0f) aspect = 1.0f;
    aspect = static_cast<float>(static_cast<double>(aspect) * picture.width() / picture.height());

    int height = view.height();
    int width = EvenRound(static_cast<double>(height) * aspect);
    if (width > view.width()) {
        width = view.width();
        height = EvenRound(static_cast<double>(width) / aspect);
    }
    // A picture far wider than high (or the reverse) still gets one row (one column): rounded to
    // 0 it would paint nothing.
    width = std::max(width, 1);
    height = std::max(height, 1);
    picture = QRect(view.left() + (view.width() - width) / 2,
                    view.top() + (view.height() - height) / 2, width, height);
    return aspect;
}
