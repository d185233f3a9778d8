#include "client/player/view/NearestScale.h"

#include <cstdint>
#include <vector>

namespace {

// The source index under the centre of output index i of n, for a source of length m.
int Under(int i, int n, int m) {
    return static_cast<int>((2LL * i + 1) * m / (2LL * n));
}

}  // namespace

void ScaleNearest32(const QImage& source, QSize size, const QRect& part, QImage& target,
                    QPoint origin) {
    if (source.isNull() || size.isEmpty() || part.isEmpty()) return;
    const int width = part.width();
    std::vector<int> columns(width);
    for (int x = 0; x < width; ++x)
        columns[x] = Under(part.left() + x, size.width(), source.width());
    const uchar* sourceBits = source.constBits();
    const qsizetype sourceStride = source.bytesPerLine();
    // Never detached: a painter may be painting into these very bytes.
    auto* targetBits = const_cast<uchar*>(target.constBits());
    const qsizetype targetStride = target.bytesPerLine();
    const int* column = columns.data();
    auto sourceRow = [&](int y) {
        return sourceBits + Under(y, size.height(), source.height()) * sourceStride;
    };
    for (int y = part.top(); y <= part.bottom(); ++y) {
        const auto* from = reinterpret_cast<const std::uint32_t*>(sourceRow(y));
        // The next row is fetched while this one is copied: the picture is mostly out of the
        // cache by the time it is painted, and waiting for it row by row costs more than copying.
        const char* next = reinterpret_cast<const char*>(sourceRow(y < part.bottom() ? y + 1 : y));
        auto* to = reinterpret_cast<std::uint32_t*>(targetBits + (origin.y() + y) * targetStride) +
                   origin.x() + part.left();
        int x = 0;
        for (; x + 16 <= width; x += 16) {
            __builtin_prefetch(next + column[x] * 4);
            __builtin_prefetch(next + column[x] * 4 + 64);
            for (int k = x; k < x + 16; ++k) to[k] = from[column[k]] | 0xFF000000u;
        }
        for (; x < width; ++x) to[x] = from[column[x]] | 0xFF000000u;
    }
}
