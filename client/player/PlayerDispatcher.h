#pragma once
// What the engine needs of the user-interface thread, without knowing any widget: synchronous
// hand-offs, joins that keep serving them, the default exception handler and timers. The view
// target installs the implementation over platform/ui (UsePlatformUiDispatcher); without it every
// hand-off runs on the calling thread and timers never tick.

#include <exception>
#include <functional>
#include <memory>

class IPlayerTimer {
public:
    virtual ~IPlayerTimer() = default;
    virtual void SetInterval(int ms) = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool Enabled() const = 0;
};

class IPlayerDispatcher {
public:
    virtual ~IPlayerDispatcher() = default;
    virtual bool IsUiThread() = 0;
    // Runs fn on the user-interface thread and waits; an exception of fn is thrown again here.
    virtual void Synchronize(const std::function<void()>& fn) = 0;
    // Runs wait (a blocking join); on the user-interface thread the pending hand-offs keep being
    // served meanwhile, so a thread inside Synchronize can end.
    virtual void JoinServing(const std::function<void()>& wait) = 0;
    // Runs fn later on the user-interface thread, after the call running now has returned (the
    // plain dispatcher: on a thread of its own).
    virtual void Post(std::function<void()> fn) = 0;
    // The program's default handler (a message box); never throws.
    virtual void HandleException(std::exception_ptr error) noexcept = 0;
    // A timer ticking on the user-interface thread, created disabled; onTick runs guarded.
    virtual std::unique_ptr<IPlayerTimer> CreateTimer(int intervalMs,
                                                      std::function<void()> onTick) = 0;
};

// The dispatcher in use; the plain one until another is installed.
IPlayerDispatcher& PlayerDispatcher();
// Not owned; null puts the plain one back.
void SetPlayerDispatcher(IPlayerDispatcher* dispatcher);
