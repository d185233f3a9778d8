#pragma once
// Runs a slow call (a network request) on a worker thread while the interface thread waits, doing
// nothing else: no input, no timers, no queued calls, no other thread's hand-offs run meanwhile,
// so no handler runs inside the caller's. Meanwhile the windows keep their pictures (also where a
// window laid over them goes away), the hourglass shows and the window in front says what it
// waits for, with the progress when the call reports it. Input given during the wait (a second
// press of the button that started it) is thrown away, not delivered afterwards.
// The caller goes on only once the call has ended, as if it had run in place: its result is
// returned and its exception thrown again here. The call must not touch widgets or the database;
// a Synchronize from the call itself still reaches the interface thread.

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace platform::ui {

// How far a waited-for call has got, set from the worker; the wait shows it.
class WaitProgress {
public:
    // `total` 0: not known.
    void Set(std::uint64_t done, std::uint64_t total) noexcept {
        total_ = total;
        done_ = done;
    }
    std::uint64_t Done() const noexcept { return done_; }
    std::uint64_t Total() const noexcept { return total_; }

private:
    std::atomic<std::uint64_t> done_{0};
    std::atomic<std::uint64_t> total_{0};
};

// What the window in front says while nothing more is known.
inline constexpr const char* kPleaseWait = "Please wait";

// Runs work as described above; without an application object it simply runs it in place.
void RunWithoutFreezing(const std::string& waitingFor, const std::function<void()>& work,
                        const WaitProgress* progress = nullptr);

template <class F>
auto WaitWithoutFreezing(const std::string& waitingFor, F work,
                         const WaitProgress* progress = nullptr) -> std::invoke_result_t<F&> {
    using R = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<R>) {
        RunWithoutFreezing(
            waitingFor, [&work] { work(); }, progress);
    } else {
        std::optional<R> result;
        RunWithoutFreezing(
            waitingFor, [&] { result.emplace(work()); }, progress);
        return std::move(*result);
    }
}

template <class F>
auto WaitWithoutFreezing(F work) -> std::invoke_result_t<F&> {
    return WaitWithoutFreezing(kPleaseWait, std::move(work));
}

}  // namespace platform::ui
