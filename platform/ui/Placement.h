#pragma once
// Where a window goes when shown: centred on the screen's free area.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace platform::ui {

// Full-window screens are this size on every showing.
inline constexpr QSize kFullWindowSize{800, 600};

// Top-left corner that centres a window of the given outer size on the available area. A window
// larger than the area starts at the area's corner, so its title bar stays reachable.
QPoint CentredTopLeft(const QRect& available, const QSize& window);

}  // namespace platform::ui
