/*
 * Halves the space left on each axis: 1920 minus 800 gives an offset of 560, a negative remainder
 * 0.
 */
#include "platform/ui/Placement.h"

#include <algorithm>

namespace platform::ui {

QPoint CentredTopLeft(const QRect& available, const QSize& window) {
    const int x = available.x() + std::max(0, (available.width() - window.width()) / 2);
    const int y = available.y() + std::max(0, (available.height() - window.height()) / 2);
    return {x, y};
}

}  // namespace platform::ui
