/*
 * Checks the text of a timing line and the path it takes to a sink. Each report prints the
 * milliseconds since the previous reading, then both readings, and stores its own reading for the
 * next report. The sink is shared by the whole process, so the fixture swaps in a capturing one
 * per test and takes it out again.
 */
#include "client/core/TimingLog.h"

#include <gtest/gtest.h>

#include <climits>

#include "client/core/AppUnits.h"

namespace {

TEST(TimingLine, FormatsDifferencePreviousAndReading) {
    struct Case {
        const char* s;
        int32_t reading;
        int32_t previous;
        const char* line;
    };
    // The difference wraps modulo 2^32: from 2147483642 to -2147483643 is -4294967285, which comes
    // out as 11 ms.
    const Case cases[] = {
        {"DoruMod.FormCreate", 150, 120, "******** DoruMod.FormCreate: 30 ms 120 150"},
        {"same millisecond", 77, 77, "******** same millisecond: 0 ms 77 77"},
        {"first line", 5, 0, "******** first line: 5 ms 0 5"},
        {"past 24.8 days", INT32_MIN + 5, INT32_MAX - 5,
         "******** past 24.8 days: 11 ms 2147483642 -2147483643"},
        {"both negative", -100, -300, "******** both negative: 200 ms -300 -100"},
        {"%d %s%n", 2, 1, "******** %d %s%n: 1 ms 1 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s);
        EXPECT_EQ(FormatTimingLine(c.s, c.reading, c.previous), c.line);
    }
}

class ReportElapsedTimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetTimingLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    // The sink holds this fixture's pointer, so it must go before lines is destroyed.
    void TearDown() override { SetTimingLogSink({}); }
    std::vector<std::string> lines;
};

TEST_F(ReportElapsedTimeTest, LinesChainThroughPreviousValue) {
    TAppObj app;
    app.PreviousValue = 999;
    app.StartStopWatch();
    EXPECT_EQ(app.PreviousValue, 0);

    app.ReportElapsedTime("DoruMod.FormCreate");
    const int32_t first = app.PreviousValue;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], FormatTimingLine("DoruMod.FormCreate", first, 0));

    app.ReportElapsedTime("DoruMod.Timer1Timer Begin");
    ASSERT_EQ(lines.size(), 2u);
    // Not strictly greater: both reports can fall in the same millisecond.
    EXPECT_GE(app.PreviousValue, first);
    EXPECT_EQ(lines[1], FormatTimingLine("DoruMod.Timer1Timer Begin", app.PreviousValue, first));
}

TEST_F(ReportElapsedTimeTest, PercentSignsAreWrittenLiterally) {
    TAppObj app;
    app.StartStopWatch();
    app.ReportElapsedTime("%d %s");
    ASSERT_EQ(lines.size(), 1u);
    // rfind from position 0 matches only a prefix; the readings after it vary from run to run.
    EXPECT_EQ(lines[0].rfind("******** %d %s: ", 0), 0u) << lines[0];
}

TEST(TimingLogSink, DefaultSinkWritesLineToStandardError) {
    SetTimingLogSink({});
    ::testing::internal::CaptureStderr();
    WriteTimingLine("******** x: 1 ms 0 1");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "******** x: 1 ms 0 1\n");
}

}  // namespace
