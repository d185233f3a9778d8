/*
 * Creates the system thread in the constructor and parks it on a condition variable until the
 * state leaves Suspended. Start lets it run the body; WaitFor, which the destructor also calls,
 * cancels a thread that is still parked and joins it through the dispatcher.
 */
#include "client/player/PlayerThread.h"

#include "client/player/PlayerDispatcher.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <utility>

namespace {
std::atomic<int> failures{0};
}  // namespace

int PlayerThreadFailures() {
    return failures.load();
}

TPlayerThread::TPlayerThread(std::function<void()> body) {
    // Launched in the constructor's body, not its initialiser list, so the members Run touches are
    // already built.
    thread_ = std::thread(&TPlayerThread::Run, this, std::move(body));
    id_ = thread_.get_id();
}

TPlayerThread::~TPlayerThread() {
    WaitFor();
}

void TPlayerThread::Run(std::function<void()> body) {
    {
        std::unique_lock lock(mutex_);
        cond_.wait(lock, [this] { return state_ != State::Suspended; });
        if (state_ == State::Cancelled) {
            ended_ = true;
            return;
        }
    }
    try {
        body();
    } catch (const std::exception& e) {
        ++failures;
        std::fprintf(stderr, "player thread ended: %s\n", e.what());
    } catch (...) {
        ++failures;
        std::fprintf(stderr, "player thread ended by an unknown exception\n");
    }
    ended_ = true;
}

void TPlayerThread::Start() {
    std::lock_guard lock(mutex_);
    if (state_ == State::Suspended) {
        state_ = State::Started;
        started_ = true;
        cond_.notify_one();
    }
}

void TPlayerThread::WaitFor() {
    {
        std::lock_guard lock(mutex_);
        if (state_ == State::Suspended) {
            state_ = State::Cancelled;
            cond_.notify_one();
        }
    }
    // After a completed join the thread is no longer joinable, so a further call returns at once.
    if (thread_.joinable()) {
        PlayerDispatcher().JoinServing([this] { thread_.join(); });
    }
}
