/*
 * Runs one method on its own thread and stops it by asking: Terminate sets a flag and wakes Sleep,
 * and the destructor then joins while still serving hand-offs.
 */
#include "client/shell/FetchDataThread.h"

#include "platform/ui/Synchronize.h"

namespace {
thread_local TFetchDataThread* current = nullptr;
}

TFetchDataThread* TFetchDataThread::CurrentThread() {
    return current;
}

TFetchDataThread::TFetchDataThread(TExecuteMethod method)
    : FExecuteMethod(std::move(method)), thread_([this] { Execute(); }) {}

TFetchDataThread::~TFetchDataThread() {
    Terminate();
    WaitFor();
}

void TFetchDataThread::Execute() {
    current = this;
    try {
        if (FExecuteMethod) FExecuteMethod();
    } catch (...) {
        // A failed pass ends the thread quietly; the tiles it did not reach stay without pictures.
    }
    finished_ = true;
}

void TFetchDataThread::Terminate() {
    {
        // The flag is set under the lock so that a Sleep which has just tested it cannot miss the
        // wake-up.
        std::lock_guard lock(mutex_);
        terminated_ = true;
    }
    wake_.notify_all();
}

void TFetchDataThread::WaitFor() {
    platform::ui::JoinServing(thread_);
}

void TFetchDataThread::Sleep(std::chrono::milliseconds time) {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, time, [this] { return terminated_.load(); });
}
