#pragma once
// The middle of a benchmark's timings: one slow run moves it less than it moves the mean.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

// The middle value (the upper one of an even count); 0 for no values.
inline double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// The median of `runs` timings of `run`, in milliseconds.
inline double MedianMs(int runs, const std::function<void()>& run) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    return Median(times);
}
