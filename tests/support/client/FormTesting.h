#pragma once
// What tests of the client's forms share: taking a form down, and running the event loop until
// something has happened.

#include "platform/ui/Application.h"
#include "tests/support/WaitUntil.h"

#include <QtGlobal>

#include <chrono>
#include <functional>

namespace clienttest {

// Deletes a form made through CreateForm; its global becomes null with it.
template <class T>
void DestroyForm(T*& form) {
    delete form;
}

// Runs the event loop until the condition holds or the time is up.
inline bool RunUntil(const std::function<bool()>& condition, qint64 limitMs = 10000) {
    return testsupport::WaitUntil(condition, std::chrono::milliseconds(limitMs),
                                  platform::ui::Application::ProcessMessages);
}

}  // namespace clienttest
