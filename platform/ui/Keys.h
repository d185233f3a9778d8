#pragma once
// Key codes the screens' key handlers compare against. They keep the numbers of the original
// framework's virtual keys, so a handler reads "key == keys::Return" or "key == 13" alike.

#include <Qt>

namespace platform::ui::keys {

constexpr int None = 0;
constexpr int Backspace = 8;
constexpr int Tab = 9;
constexpr int Return = 13;  // both Return and the keypad's Enter
constexpr int Shift = 16;
constexpr int Control = 17;
constexpr int Alt = 18;
constexpr int Escape = 27;
constexpr int Space = 32;
constexpr int Left = 37;
constexpr int Up = 38;
constexpr int Right = 39;
constexpr int Down = 40;
constexpr int Delete = 46;
constexpr int F1 = 112;
constexpr int HardwareBack =
    137;  // the phone's Back key; desktop handlers recognise it and ignore it

// Translates a Qt key into the code above; letters and digits keep their upper-case ASCII code,
// keys without a code give None.
constexpr int FromQtKey(int qtKey) {
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) {
        return qtKey;  // Qt uses the ASCII codes for these
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return F1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return Return;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return Tab;
        case Qt::Key_Backspace:
            return Backspace;
        case Qt::Key_Shift:
            return Shift;
        case Qt::Key_Control:
            return Control;
        case Qt::Key_Alt:
            return Alt;
        case Qt::Key_Escape:
            return Escape;
        case Qt::Key_Space:
            return Space;
        case Qt::Key_Left:
            return Left;
        case Qt::Key_Up:
            return Up;
        case Qt::Key_Right:
            return Right;
        case Qt::Key_Down:
            return Down;
        case Qt::Key_Delete:
            return Delete;
        case Qt::Key_Back:
            return HardwareBack;
        default:
            return None;
    }
}

}  // namespace platform::ui::keys
