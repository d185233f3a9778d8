/*
 * Passes library log messages to the sink registered for the calling thread. A mutex-guarded table
 * maps thread ids to sinks; the callback looks up its own thread, filters by level, formats the
 * text and hands it over. Messages from threads without a sink are dropped.
 */
#include "client/player/AVLogBridge.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {

class ThreadLoggerTable {
public:
    void Set(std::thread::id thread, IAVLogger* logger) {
        std::lock_guard lock(mutex_);
        if (logger) {
            loggers_[thread] = logger;
        } else {
            loggers_.erase(thread);
        }
    }
    IAVLogger* Find(std::thread::id thread) {
        // The lock covers the lookup only, so a sink may itself register or remove loggers without
        // deadlock.
        std::lock_guard lock(mutex_);
        const auto found = loggers_.find(thread);
        return found == loggers_.end() ? nullptr : found->second;
    }

private:
    std::mutex mutex_;
    std::unordered_map<std::thread::id, IAVLogger*> loggers_;
};

// Never destroyed: library threads may still log while the program's statics go away.
ThreadLoggerTable& Loggers() {
    static ThreadLoggerTable* table = new ThreadLoggerTable;
    return *table;
}

}  // namespace

int LogLevelToAVLevel(TAVLogLevel level) {
    switch (level) {
        case llPanic:
            return 0;
        case llFatal:
            return 8;
        case llError:
            return 16;
        case llWarning:
            return 24;
        case llInfo:
            return 32;
        case llVerbose:
            return 40;
        case llDebug:
            return 48;
    }
    // Reached by values outside the enumerators, which the int-based enum can hold.
    return 48;
}

void SetThreadLogger(std::thread::id thread, IAVLogger* logger) {
    Loggers().Set(thread, logger);
}

void RemoveThreadLogger(std::thread::id thread) {
    Loggers().Set(thread, nullptr);
}

TScopedThreadLogger::TScopedThreadLogger(IAVLogger* logger) : thread_(std::this_thread::get_id()) {
    SetThreadLogger(thread_, logger);
}

TScopedThreadLogger::~TScopedThreadLogger() {
    // Uses the stored id, so the right entry goes even if another thread destroys the object. The
    // entry is erased, not set back to an earlier sink.
    RemoveThreadLogger(thread_);
}

void FFmpegLogCallback(void*, int level, const char* format, va_list arguments) noexcept {
    try {
        IAVLogger* logger = Loggers().Find(std::this_thread::get_id());
        // Lower numbers are more severe: at threshold 24, level 16 passes and 32 is dropped before
        // any formatting.
        if (!logger || level > logger->GetLogLevel()) {
            return;
        }
        char text[kLogTextLimit + 1] = {};
        va_list copy;
        // Formatting consumes the list it is given, so a copy leaves the caller's list unread.
        va_copy(copy, arguments);
        std::vsnprintf(text, sizeof text, format, copy);
        va_end(copy);
        logger->LogMessage(level, std::string(text, strnlen(text, kLogTextLimit)));
    } catch (...) {
        // The library is C code: nothing may unwind into it.
    }
}
