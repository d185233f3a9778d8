#pragma once
// The timing log: one line per handler step with the milliseconds since the previous line.
// Always on; lines go to standard error unless a test replaces the sink.

#include <cstdint>
#include <functional>
#include <string>

// "******** <s>: <reading - previous> ms <previous> <reading>". The difference wraps like
// 32-bit integers do, so a stopwatch past 2^31 ms still gives a line. `s` is copied as is.
std::string FormatTimingLine(const std::string& s, int32_t reading, int32_t previous);

using TimingLogSink = std::function<void(const std::string& line)>;
// An empty function restores the default sink (the line and a newline to standard error).
void SetTimingLogSink(TimingLogSink sink);
void WriteTimingLine(const std::string& line);
