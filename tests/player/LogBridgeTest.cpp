/*
 * Follows a library log message from av_log on some thread to the sink registered for that same
 * thread, or to nowhere when there is none. The fixture loads the libraries before each of its
 * tests, so messages go through the real callback and level filter, formatting and routing are
 * tested together. The sinks are locals declared ahead of their registration, which therefore ends
 * before the sink is destroyed.
 */
#include "client/player/AVLogBridge.h"
#include "client/player/FFmpeg.h"
#include "client/player/engine/avlib.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The list has no lock: a test reads what another thread logged only after joining that thread.
class RecordingLogger : public IAVLogger {
public:
    explicit RecordingLogger(int threshold) : threshold_(threshold) {}
    void LogMessage(int level, const std::string& text) override {
        messages.emplace_back(level, text);
    }
    // Library levels grow with detail, so a message passes when its level is at or below this
    // number: with 24, an error (16) and a warning (24) pass, information (32) does not.
    int GetLogLevel() override { return threshold_; }
    std::vector<std::pair<int, std::string>> messages;

private:
    int threshold_;
};

class ThrowingLogger : public IAVLogger {
public:
    void LogMessage(int, const std::string&) override { throw std::runtime_error("sink failed"); }
    int GetLogLevel() override { return AV_LOG_DEBUG; }
};

class LogBridgeTest : public testing::Test {
protected:
    void SetUp() override { LoadFFmpegLibraries(); }
};

TEST(LogLevelToAVLevelTest, MapsEveryLevelAndTreatsOthersAsDebug) {
    // The last two pairs are numbers cast to the enum: one too high and one negative must both
    // give 48, as llDebug does.
    const std::pair<int, int> cases[] = {{llPanic, 0},    {llFatal, 8}, {llError, 16},
                                         {llWarning, 24}, {llInfo, 32}, {llVerbose, 40},
                                         {llDebug, 48},   {7, 48},      {-1, 48}};
    for (const auto& [level, expected] : cases) {
        EXPECT_EQ(LogLevelToAVLevel(static_cast<TAVLogLevel>(level)), expected) << level;
    }
}

TEST_F(LogBridgeTest, SinkThresholdDecidesWhichMessagesPass) {
    RecordingLogger logger(LogLevelToAVLevel(llWarning));
    TScopedThreadLogger registration(&logger);
    av_log(nullptr, AV_LOG_INFO, "information %d", 1);
    av_log(nullptr, AV_LOG_ERROR, "error %d", 2);
    av_log(nullptr, AV_LOG_WARNING, "warning %s", "three");
    av_log(nullptr, AV_LOG_DEBUG, "debug");
    const std::vector<std::pair<int, std::string>> expected = {{AV_LOG_ERROR, "error 2"},
                                                               {AV_LOG_WARNING, "warning three"}};
    EXPECT_EQ(logger.messages, expected);
}

TEST_F(LogBridgeTest, EachThreadReachesItsOwnSink) {
    RecordingLogger mine(AV_LOG_DEBUG);
    RecordingLogger theirs(AV_LOG_DEBUG);
    TScopedThreadLogger registration(&mine);
    std::thread other([&] {
        TScopedThreadLogger otherRegistration(&theirs);
        av_log(nullptr, AV_LOG_ERROR, "from the other thread");
    });
    // The join orders the other thread's writes before the reads below, and its registration has
    // ended by then.
    other.join();
    av_log(nullptr, AV_LOG_ERROR, "from this thread");
    ASSERT_EQ(mine.messages.size(), 1u);
    EXPECT_EQ(mine.messages[0].second, "from this thread");
    ASSERT_EQ(theirs.messages.size(), 1u);
    EXPECT_EQ(theirs.messages[0].second, "from the other thread");
}

TEST_F(LogBridgeTest, UnregisteredThreadsAreDropped) {
    RecordingLogger logger(AV_LOG_DEBUG);
    { TScopedThreadLogger registration(&logger); }
    // The registration ended with its block, so even the gravest level must not reach the logger,
    // which is still alive.
    av_log(nullptr, AV_LOG_PANIC, "nobody listens");
    std::thread worker([] { av_log(nullptr, AV_LOG_PANIC, "library worker"); });
    worker.join();
    EXPECT_TRUE(logger.messages.empty());
}

TEST_F(LogBridgeTest, LongMessagesAreCut) {
    RecordingLogger logger(AV_LOG_DEBUG);
    TScopedThreadLogger registration(&logger);
    // Shows a cut only while kLogTextLimit is below 3000; with a higher limit substr returns the
    // whole text.
    const std::string longText(3000, 'x');
    av_log(nullptr, AV_LOG_ERROR, "%s", longText.c_str());
    ASSERT_EQ(logger.messages.size(), 1u);
    EXPECT_EQ(logger.messages[0].second, longText.substr(0, kLogTextLimit));
}

TEST_F(LogBridgeTest, ThrowingSinkDoesNoHarm) {
    ThrowingLogger logger;
    TScopedThreadLogger registration(&logger);
    av_log(nullptr, AV_LOG_ERROR, "raise");
    // Getting here is the check: an exception leaving av_log would fail the test before this line.
    SUCCEED();
}

TEST_F(LogBridgeTest, NullSinkRemovesTheEntry) {
    RecordingLogger logger(AV_LOG_DEBUG);
    SetThreadLogger(std::this_thread::get_id(), &logger);
    // Without the scoped helper, this call is also what keeps a pointer to the local logger from
    // staying registered after the test.
    SetThreadLogger(std::this_thread::get_id(), nullptr);
    av_log(nullptr, AV_LOG_ERROR, "gone");
    EXPECT_TRUE(logger.messages.empty());
}

}  // namespace
