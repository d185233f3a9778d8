#pragma once
// Hand-offs from worker threads to the user-interface thread, the only thread that touches
// widgets and the database.

#include <functional>
#include <thread>

namespace platform::ui {

// True on the thread that owns the application object (and when there is none).
bool IsUiThread();

// From a worker: runs fn on the user-interface thread and waits for it; an exception thrown by
// fn is thrown again here. On the user-interface thread: runs fn at once.
void Synchronize(const std::function<void()>& fn);

// Waits for the worker to end. Called on the user-interface thread it keeps running the pending
// hand-offs meanwhile, so a worker blocked in Synchronize can finish (a plain join would deadlock).
// Does nothing when the worker is not joinable.
void JoinServing(std::thread& worker);

// Runs the hand-offs waiting now; the event loop does this by itself.
void RunPendingHandOffs();

// Runs the hand-offs waiting now that come from the thread `from`, and no others.
void RunPendingHandOffsFrom(std::thread::id from);

}  // namespace platform::ui
