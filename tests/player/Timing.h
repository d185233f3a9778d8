#pragma once
// The tests whose rule is a bound in real time (pacing, A/V drift, a close that ends quickly).
// Their bound is the rule's own plus the scheduling delay a thread of the test suffered while
// they ran (LatenessMeter): on an idle machine that adds next to nothing, on a busy one it is what
// the machine took from every thread, the player's too. They run alone, each in its own serial
// test (tests/player/CMakeLists.txt, label "timed"); under a sanitizer, which slows our code by a
// factor nobody bounds, their time checks are skipped with the reason printed.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace playertest {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

// Set by the serial run of a timed test (its ctest entry ".Alone").
inline bool RunningAlone() {
    return std::getenv("TAVROLAN_RUN_ALONE") != nullptr;
}

// Measures, on a thread of its own, how much later than asked a 1 ms sleep wakes up, from its
// construction to its destruction. Worst() is the largest delay seen so far, in seconds.
class LatenessMeter {
public:
    LatenessMeter() : thread_([this] { Run(); }) {}
    ~LatenessMeter() {
        stop_ = true;
        thread_.join();
    }
    LatenessMeter(const LatenessMeter&) = delete;
    LatenessMeter& operator=(const LatenessMeter&) = delete;

    double Worst() const { return static_cast<double>(worstMicros_.load()) / 1e6; }

private:
    void Run() {
        using namespace std::chrono;
        while (!stop_) {
            const auto before = steady_clock::now();
            std::this_thread::sleep_for(1ms);
            const auto late =
                duration_cast<microseconds>(steady_clock::now() - before - 1ms).count();
            if (late > worstMicros_.load()) {
                worstMicros_ = late;
            }
        }
    }

    std::atomic<bool> stop_{false};
    std::atomic<long long> worstMicros_{0};
    std::thread thread_;
};

}  // namespace playertest

// First line of a timed test: the parallel run skips it, its serial run (".Alone") runs it.
#define PLAYERTEST_RUNS_ALONE()                                                              \
    do {                                                                                     \
        if (!playertest::RunningAlone()) {                                                   \
            GTEST_SKIP() << "measures real time: runs in its own serial test (label timed, " \
                            "name ending in .Alone)";                                        \
        }                                                                                    \
    } while (false)

// Before a timed test's time checks: what came before (order, content, sanitizer findings) was
// checked; the time checks need the plain build.
#define PLAYERTEST_SKIP_TIME_CHECKS_IF_SANITIZED()                                                \
    do {                                                                                          \
        if (playertest::kSanitized) {                                                             \
            GTEST_SKIP() << "time checks skipped: the sanitizer slows this code by an unbounded " \
                            "factor (order and content were checked)";                            \
        }                                                                                         \
    } while (false)
