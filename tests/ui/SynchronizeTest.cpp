/*
 * Checks that work handed over by Synchronize runs on the user-interface thread while the calling
 * worker waits for it. The user-interface thread has to serve these hand-offs, either through its
 * event loop or inside JoinServing; a plain join on a worker that is still waiting would block
 * both threads. Each test with a worker starts a watchdog with a time limit, since a mistake here
 * tends to show up as a hang.
 */
#include "platform/ui/Synchronize.h"

#include "UiTestSupport.h"

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace platform::ui;

namespace {

class SynchronizeTest : public uitest::UiTest {};

TEST_F(SynchronizeTest, FromAWorkerRunsOnTheUserInterfaceThreadAndWaitsForIt) {
    uitest::Watchdog watchdog("Synchronize served by the event loop", std::chrono::seconds(20));
    const auto uiThread = std::this_thread::get_id();
    std::thread::id ranOn;
    int value = 0;
    int seenByWorker = -1;
    // Atomic because the user-interface thread polls it while the worker runs. The plain variables
    // are read only after a hand-off or a join has put the accesses in order.
    std::atomic<bool> workerDone{false};

    std::thread worker([&] {
        Synchronize([&] {
            ranOn = std::this_thread::get_id();
            value = 42;
        });
        seenByWorker = value;  // the hand-off has finished when Synchronize returns
        workerDone = true;
    });
    // Served by the ordinary event loop.
    ASSERT_TRUE(uitest::WaitUntil([&] { return workerDone.load(); }, 15000));
    // A plain join is enough here, as the worker has already left its only Synchronize call.
    worker.join();

    EXPECT_EQ(ranOn, uiThread);
    EXPECT_EQ(seenByWorker, 42);
}

TEST_F(SynchronizeTest, OnTheUserInterfaceThreadRunsAtOnce) {
    bool ran = false;
    // Queueing the work and waiting for it would block for good here, since this is the very
    // thread that would have to run it.
    Synchronize([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(IsUiThread());
}

TEST_F(SynchronizeTest, ExceptionInTheHandOffIsThrownAgainInTheWorker) {
    uitest::Watchdog watchdog("a failing hand-off", std::chrono::seconds(20));
    std::string caught;
    std::thread worker([&] {
        try {
            Synchronize([] { throw std::runtime_error("Picture could not be drawn"); });
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
    });
    JoinServing(worker);
    EXPECT_EQ(caught, "Picture could not be drawn");
    EXPECT_TRUE(dialogs->Shown().empty()) << "the worker decides what to do with it";
}

TEST_F(SynchronizeTest, JoinServingLetsAWorkerBlockedInHandOffsFinish) {
    uitest::Watchdog watchdog("JoinServing with a worker in Synchronize", std::chrono::seconds(30));
    const auto uiThread = std::this_thread::get_id();
    // Repeated because the moment at which the worker ends, relative to its last hand-off, differs
    // from round to round.
    for (int round = 0; round < 20; ++round) {
        int handOffs = 0;  // touched on the user-interface thread only
        bool allOnUiThread = true;
        std::thread worker([&] {
            for (int i = 0; i < 50; ++i) {
                Synchronize([&] {
                    ++handOffs;
                    allOnUiThread = allOnUiThread && std::this_thread::get_id() == uiThread;
                });
            }
        });
        JoinServing(worker);  // no event loop runs meanwhile
        EXPECT_FALSE(worker.joinable());
        EXPECT_EQ(handOffs, 50) << "round " << round;
        EXPECT_TRUE(allOnUiThread);
    }
}

TEST_F(SynchronizeTest, HandOffsOfSeveralWorkersRunOneAtATime) {
    uitest::Watchdog watchdog("several workers in Synchronize", std::chrono::seconds(30));
    int total = 0;  // no lock: the hand-offs run one after the other on one thread
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&] {
            for (int i = 0; i < 100; ++i) Synchronize([&] { ++total; });
        });
    }
    // Workers not yet being joined may wait in Synchronize too; they are served at the latest when
    // their own turn comes. 4 workers with 100 hand-offs each give 400, and a lost increment would
    // make it less.
    for (auto& worker : workers) JoinServing(worker);
    EXPECT_EQ(total, 400);
}

TEST_F(SynchronizeTest, JoinServingWithoutHandOffsOrWithoutAThread) {
    uitest::Watchdog watchdog("JoinServing of a plain worker", std::chrono::seconds(20));
    std::atomic<bool> ran{false};
    std::thread worker([&] { ran = true; });
    // No hand-off ever comes, so the end of the thread alone must bring JoinServing back.
    JoinServing(worker);
    EXPECT_TRUE(ran);

    std::thread none;
    // std::thread::join() throws on a thread object that holds no thread, so JoinServing must not
    // simply call it.
    JoinServing(none);  // not joinable: nothing to do
    EXPECT_FALSE(none.joinable());
}

}  // namespace
