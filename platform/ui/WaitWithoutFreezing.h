#pragma once
// Runs a slow call (a network request) on a worker thread while the interface thread waits in an
// event loop that repaints and runs timers and hand-offs but takes no user input, under the
// hourglass cursor. The caller goes on only once the call has ended, as if it had run in place:
// its result is returned and its exception thrown again here. The call must not touch widgets
// or the database (Synchronize reaches the interface thread meanwhile).

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace platform::ui {

// Runs work as described above; without an application object it simply runs it in place.
void RunWithoutFreezing(const std::function<void()>& work);

template <class F>
auto WaitWithoutFreezing(F work) -> std::invoke_result_t<F&> {
    using R = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<R>) {
        RunWithoutFreezing([&work] { work(); });
    } else {
        std::optional<R> result;
        RunWithoutFreezing([&] { result.emplace(work()); });
        return std::move(*result);
    }
}

} // namespace platform::ui
