#pragma once
// The colours the picture tests look for in a view's pixels, with room for the conversion's
// rounding.

#include <QColor>

namespace playertest {

inline bool IsRed(QRgb c) {
    return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
}
inline bool IsBlue(QRgb c) {
    return qBlue(c) > 200 && qRed(c) < 60 && qGreen(c) < 60;
}
inline bool IsBlack(QRgb c) {
    return qRed(c) < 16 && qGreen(c) < 16 && qBlue(c) < 16;
}

}  // namespace playertest
