#include "client/player/AVLogBridge.h"
#include "client/player/FFmpeg.h"
#include "client/player/engine/avlib.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

namespace {

int foreignCallbackCalls = 0;

void ForeignCallback(void*, int, const char*, va_list) {
    ++foreignCallbackCalls;
}

class CountingLogger : public IAVLogger {
public:
    void LogMessage(int, const std::string&) override { ++count; }
    int GetLogLevel() override { return AV_LOG_DEBUG; }
    int count = 0;
};

TEST(LibraryLoadTest, SecondLoadDoesNotInitialiseAgain) {
    LoadSDLLibraries();
    ASSERT_TRUE(FFmpegLibrariesLoaded());
    CountingLogger logger;
    TScopedThreadLogger registration(&logger);

    // Replace the bridge: a second load must leave the library's set-up alone.
    av_log_set_callback(ForeignCallback);
    foreignCallbackCalls = 0;
    LoadFFmpegLibraries();
    LoadSDLLibraries();
    av_log(nullptr, AV_LOG_ERROR, "after the second load");
    EXPECT_EQ(foreignCallbackCalls, 1);
    EXPECT_EQ(logger.count, 0);

    // After an unload the next load sets everything up again, the bridge included.
    UnloadSDLLibraries();
    EXPECT_FALSE(FFmpegLibrariesLoaded());
    LoadSDLLibraries();
    av_log(nullptr, AV_LOG_ERROR, "after the reload");
    EXPECT_EQ(foreignCallbackCalls, 1);
    EXPECT_EQ(logger.count, 1);
}

}  // namespace
