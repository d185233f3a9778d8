/*
 * Keeps one process-wide pointer to the dispatcher in use and falls back to a built-in one that
 * runs synchronous hand-offs directly on the caller. A caller that fetches the dispatcher afresh
 * at each use sees an installation or removal from its next call on. The pointer is atomic, so it
 * can be read on one thread while another replaces it.
 */
#include "client/player/PlayerDispatcher.h"

#include <thread>
#include <utility>

#include <atomic>
#include <cstdio>
#include <stdexcept>

namespace {

// Remembers only the enabled flag: the interval is ignored and no callback is kept.
class TPlainTimer : public IPlayerTimer {
public:
    void SetInterval(int) override {}
    void SetEnabled(bool enabled) override { enabled_ = enabled; }
    bool Enabled() const override { return enabled_; }

private:
    bool enabled_ = false;
};

// No user-interface thread: everything runs where it is called.
class TPlainDispatcher : public IPlayerDispatcher {
public:
    bool IsUiThread() override { return true; }
    void Synchronize(const std::function<void()>& fn) override {
        if (fn) fn();
    }
    // Nothing can join this thread later, so fn must own whatever it captures.
    void Post(std::function<void()> fn) override { std::thread(std::move(fn)).detach(); }
    void JoinServing(const std::function<void()>& wait) override {
        if (wait) wait();
    }
    void HandleException(std::exception_ptr error) noexcept override {
        try {
            if (error) std::rethrow_exception(error);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "unknown exception\n");
        }
    }
    std::unique_ptr<IPlayerTimer> CreateTimer(int, std::function<void()>) override {
        return std::make_unique<TPlainTimer>();
    }
};

// Never destroyed: a player thread still winding down while the program exits may ask for it.
TPlainDispatcher& Plain() {
    static TPlainDispatcher* const plain = new TPlainDispatcher;
    return *plain;
}

// Null stands for the plain dispatcher.
std::atomic<IPlayerDispatcher*> installed{nullptr};

}  // namespace

IPlayerDispatcher& PlayerDispatcher() {
    IPlayerDispatcher* dispatcher = installed.load();
    return dispatcher ? *dispatcher : Plain();
}

void SetPlayerDispatcher(IPlayerDispatcher* dispatcher) {
    installed.store(dispatcher);
}
