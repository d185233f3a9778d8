#include "client/player/view/UiDispatcher.h"

#include "client/player/PlayerDispatcher.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Synchronize.h"
#include "platform/ui/Timer.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <thread>
#include <utility>

namespace {

class TUiTimer : public IPlayerTimer {
public:
    TUiTimer(int intervalMs, std::function<void()> onTick) {
        timer_.SetInterval(intervalMs);
        timer_.OnTimer = std::move(onTick);
    }
    void SetInterval(int ms) override { timer_.SetInterval(ms); }
    void SetEnabled(bool enabled) override { timer_.SetEnabled(enabled); }
    bool Enabled() const override { return timer_.Enabled(); }

private:
    platform::ui::Timer timer_;
};

class TUiDispatcher : public IPlayerDispatcher {
public:
    bool IsUiThread() override { return platform::ui::IsUiThread(); }
    void Synchronize(const std::function<void()>& fn) override { platform::ui::Synchronize(fn); }
    void Post(std::function<void()> fn) override {
        // With the application gone, the program is ending: nothing would run it.
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
    }
    void JoinServing(const std::function<void()>& wait) override {
        if (!platform::ui::IsUiThread()) {
            wait();
            return;
        }
        std::thread waiter(wait);
        platform::ui::JoinServing(waiter);
    }
    void HandleException(std::exception_ptr error) noexcept override {
        platform::ui::HandleException(error);
    }
    std::unique_ptr<IPlayerTimer> CreateTimer(int intervalMs,
                                              std::function<void()> onTick) override {
        return std::make_unique<TUiTimer>(intervalMs, std::move(onTick));
    }
};

}  // namespace

void UsePlatformUiDispatcher() {
    // Never destroyed, like the plain one: installed, it is asked for until the last player
    // thread has ended, which may be after the program's static objects are gone.
    static TUiDispatcher* const dispatcher = new TUiDispatcher;
    SetPlayerDispatcher(dispatcher);
}
