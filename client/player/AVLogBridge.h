#pragma once
// Routes the media library's log output to a sink registered for the thread that logs.

#include <cstdarg>
#include <cstddef>
#include <string>
#include <thread>

// Player log levels; LogLevelToAVLevel gives the library level of each.
enum TAVLogLevel : int { llPanic, llFatal, llError, llWarning, llInfo, llVerbose, llDebug };

// 0, 8, 16, 24, 32, 40, 48; any other value counts as debug (48).
int LogLevelToAVLevel(TAVLogLevel level);

class IAVLogger {
public:
    virtual void LogMessage(int level, const std::string& text) = 0;
    // The sink's threshold as a library level: less severe messages are dropped.
    virtual int GetLogLevel() = 0;
    virtual ~IAVLogger() = default;
};

// The longest text a sink receives; longer messages are cut.
inline constexpr std::size_t kLogTextLimit = 2048;

// Sinks are not owned: a sink stays alive while it is registered for a thread that still runs.
// A null sink removes the entry.
void SetThreadLogger(std::thread::id thread, IAVLogger* logger);
void RemoveThreadLogger(std::thread::id thread);

// Registers a sink for the current thread for the lifetime of the object.
class TScopedThreadLogger {
public:
    explicit TScopedThreadLogger(IAVLogger* logger);
    ~TScopedThreadLogger();
    TScopedThreadLogger(const TScopedThreadLogger&) = delete;
    TScopedThreadLogger& operator=(const TScopedThreadLogger&) = delete;

private:
    std::thread::id thread_;
};

// Installed as the library's log callback.
void FFmpegLogCallback(void* context, int level, const char* format, va_list arguments) noexcept;
