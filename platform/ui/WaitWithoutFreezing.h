#pragma once
// Runs a slow call (a network request) on a worker thread while the interface thread waits, under
// the hourglass cursor, repainting the windows and doing nothing else: no input, no timers, no
// queued calls, no other thread's hand-offs run meanwhile, so no handler runs inside the caller's.
// The caller goes on only once the call has ended, as if it had run in place: its result is
// returned and its exception thrown again here. The call must not touch widgets or the database;
// a Synchronize from the call itself still reaches the interface thread.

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

}  // namespace platform::ui
