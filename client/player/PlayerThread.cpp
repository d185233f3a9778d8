#include "client/player/PlayerThread.h"

#include <utility>

TPlayerThread::TPlayerThread(std::function<void()> body) {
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
            return;
        }
    }
    body();
}

void TPlayerThread::Start() {
    std::lock_guard lock(mutex_);
    if (state_ == State::Suspended) {
        state_ = State::Started;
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
    if (thread_.joinable()) {
        thread_.join();
    }
}
