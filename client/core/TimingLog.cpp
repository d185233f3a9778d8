/*
 * Formats timing lines and passes them to one replaceable, process-wide sink.
 */
#include "client/core/TimingLog.h"

#include <cstdio>
#include <utility>

namespace {

void WriteToStandardError(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

TimingLogSink& CurrentSink() {
    static TimingLogSink sink = WriteToStandardError;
    return sink;
}

}  // namespace

std::string FormatTimingLine(const std::string& s, int32_t reading, int32_t previous) {
    // Unsigned subtraction wraps where signed overflow would be undefined: from 2147483640 to
    // -2147483646 gives 10.
    const auto difference =
        static_cast<int32_t>(static_cast<uint32_t>(reading) - static_cast<uint32_t>(previous));
    return "******** " + s + ": " + std::to_string(difference) + " ms " + std::to_string(previous) +
           " " + std::to_string(reading);
}

void SetTimingLogSink(TimingLogSink sink) {
    // An empty function is swapped for the default, so WriteTimingLine can call the sink without a
    // test.
    CurrentSink() = sink ? std::move(sink) : TimingLogSink(WriteToStandardError);
}

void WriteTimingLine(const std::string& line) {
    CurrentSink()(line);
}
