// Position follows what is played where the stamps do not: segments whose stamps jump ahead, and
// stamps that start again on one input.
#include "client/player/engine/AVPlayer.h"
#include "client/player/sound/SoundDevice.h"
#include "client/player/view/UiDispatcher.h"

#include "tests/player/TestFifo.h"
#include "tests/player/TestMedia.h"
#include "tests/player/Waits.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

class StampLinesTest : public testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        UsePlatformUiDispatcher();
    }
    void TearDown() override { sounddevice::CloseSoundDevice(); }

    struct Reading {
        double at;        // PlayerNow
        double position;  // Position then
    };
    // Opens the address and reads Position every 50 ms until the end is reported.
    std::vector<Reading> PlayAndRead(TAVPlayer& player, const std::string& address) {
        std::vector<Reading> readings;
        int finished = 0;
        player.OnPlaybackFinished = [&](TAVPlayer*) { ++finished; };
        player.SetTimeout(10);
        player.OpenMovie(address, false, true);
        const double began = PlayerNow();
        while (finished == 0 && PlayerNow() - began < 60) {
            readings.push_back({PlayerNow(), player.Position()});
            playertest::PumpUntil([] { return false; }, 50ms);
        }
        EXPECT_EQ(finished, 1);
        player.CloseMovie();
        player.OnPlaybackFinished = nullptr;
        return readings;
    }
    // Position runs with the time played: never back, never ahead of the time passed between two
    // readings (give or take a picture and the readings' own delay), and up to the end.
    static void ExpectPlayedTime(const std::vector<Reading>& readings, double end) {
        ASSERT_GE(readings.size(), 10u);
        for (std::size_t i = 1; i < readings.size(); ++i) {
            const double step = readings[i].position - readings[i - 1].position;
            const double passed = readings[i].at - readings[i - 1].at;
            EXPECT_GE(step, -0.1) << "at reading " << i << ": " << readings[i - 1].position
                                  << " -> " << readings[i].position;
            EXPECT_LE(step, passed + 0.3) << "at reading " << i << ": " << readings[i - 1].position
                                          << " -> " << readings[i].position;
        }
        EXPECT_GE(readings.back().position, end - 0.6);
    }
};

// Three 2 s segments whose stamps start at 0, 100 and 200 s: Duration is their 6 s, and Position
// went there at the first jump and stayed for the last 4 s.
TEST_F(StampLinesTest, HlsSegmentsWhoseStampsJumpPlayOnTheirOwnTime) {
    for (const char* list : {"jumps.m3u8", "jumps_disc.m3u8"}) {
        SCOPED_TRACE(list);
        TAVPlayer player;
        const std::vector<Reading> readings = PlayAndRead(player, playertest::MediaPath(list));
        ExpectPlayedTime(readings, 6.0);
    }
}

// Two 3 s clips joined, read as a live input: at the second one's start Position fell back to 0
// (the stamps' start) and then told the second clip's own time.
TEST_F(StampLinesTest, StampsThatStartAgainOnALiveInputGoOnFromThePlayedTime) {
    playertest::TestFifo fifo;
    ASSERT_TRUE(fifo.Made);
    fifo.WriteLater(playertest::MediaPath("restart.ts"), 0ms);
    TAVPlayer player;
    const std::vector<Reading> readings = PlayAndRead(player, fifo.Path());
    ExpectPlayedTime(readings, 6.0);
}

}  // namespace
