// The player's hand-off of each picture to the interface thread, made from a worker as the
// refresh thread makes it, while the interface thread serves its events. Under the thread
// sanitizer this also checks that the wake-up event a worker posts is ordered before the
// interface thread frees it, when that thread takes the event before the worker goes on.
#include "client/player/PlayerDispatcher.h"
#include "client/player/view/UiDispatcher.h"

#include <gtest/gtest.h>
#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

TEST(UiHandOff, EveryHandOffRunsOnceOnTheInterfaceThreadWhileItServesEvents) {
    UsePlatformUiDispatcher();
    const auto uiThread = std::this_thread::get_id();
    constexpr int kHandOffs = 20000;
    int ran = 0;  // written on the interface thread only, read by the worker after each hand-off
    std::atomic<bool> wrong{false};  // run elsewhere, or not once per hand-off
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < kHandOffs; ++i) {
            PlayerDispatcher().Synchronize([&] {
                if (std::this_thread::get_id() != uiThread) wrong = true;
                ++ran;
            });
            if (ran != i + 1) wrong = true;
        }
        done = true;
    });
    // The interface thread keeps looking for events without waiting: it may take a wake-up
    // before the worker that posted it goes on.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done && std::chrono::steady_clock::now() < end) QCoreApplication::processEvents();
    const bool finished = done.load();
    PlayerDispatcher().JoinServing([&] { worker.join(); });
    ASSERT_TRUE(finished);
    EXPECT_EQ(ran, kHandOffs);
    EXPECT_FALSE(wrong.load());
}

}  // namespace
