/*
 * Keeps one replaceable handler in a function-local static, so it exists from first use, whichever
 * function is called first.
 */
#include "platform/ui/ProgramEnd.h"

namespace platform::ui {

namespace {

std::function<void()>& Handler() {
    static std::function<void()> handler;  // user-interface thread only
    return handler;
}

}  // namespace

void SetProgramEndHandler(std::function<void()> handler) {
    Handler() = std::move(handler);
}

void RequestProgramEnd() {
    if (Handler()) Handler()();
}

}  // namespace platform::ui
