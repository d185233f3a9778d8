#include "platform/ui/WaitWithoutFreezing.h"

#include "platform/ui/Cursor.h"
#include "platform/ui/Synchronize.h"

#include <QApplication>
#include <QBackingStore>
#include <QEvent>
#include <QInputEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace platform::ui {

namespace {

using Clock = std::chrono::steady_clock;

// The hourglass while waiting; the cursor that was set before comes back afterwards.
class Hourglass {
public:
    Hourglass() : service_(PlatformCursorService()) {
        if (!service_) return;
        saved_ = service_->Cursor();
        service_->SetCursor(crHourGlass);
    }
    ~Hourglass() {
        if (service_) service_->SetCursor(saved_);
    }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;

private:
    CursorService* service_;
    int saved_ = crDefault;
};

constexpr auto kServeEvery = std::chrono::milliseconds(20);
// How often the windows are put on the screen again and the sign moves on.
constexpr auto kShowEvery = std::chrono::milliseconds(100);

bool IsUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::ContextMenu:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

// A box opened meanwhile (by the worker's hand-off, or by the caller right after the wait) takes
// its own input.
bool ForTheModalBox(QObject* receiver) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return false;
    if (auto* widget = qobject_cast<QWidget*>(receiver)) return widget->window() == modal;
    if (auto* window = qobject_cast<QWindow*>(receiver)) return window == modal->windowHandle();
    return false;
}

// Input given during a wait would only be delivered after the caller's handler, and start a
// second action (a second download, a second recording order): it is thrown away. During the
// wait that is all user input but a box's opened meanwhile (by the worker's hand-off); posted
// input is delivered, and thrown away, as the wait ends. What the window system queued meanwhile
// comes once the event loop runs again, possibly long after (the caller may open a box first):
// it is known by its time stamp, the window system's milliseconds. The last input delivered
// before the wait (the press that started it) ties that clock to ours, so an input stamped before
// the wait's end, plus a little for the delivery's own lag, was given during it. Without such an
// input, what comes within a quarter of a second after the wait is thrown away.
class InputRefusal : public QObject {
public:
    static InputRefusal& Get() {
        static InputRefusal* refusal = new InputRefusal;
        refusal->Install();
        return *refusal;
    }

    void Hold() {
        if (holds_++ > 0) return;
        stampAtStart_ = lastStamp_;
        seenAtStart_ = lastSeen_;
    }

    void Release() {
        if (holds_ == 1) {
            for (const QEvent::Type type : kPostedInput)
                QCoreApplication::sendPostedEvents(nullptr, type);
        }
        if (--holds_ > 0) return;
        releasedAt_ = Clock::now();
        refusingQueued_ = WindowSystemQueuesInput();
        if (stampAtStart_ != 0) {
            const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   releasedAt_ - seenAtStart_ + kDeliveryLag)
                                   .count();
            stampAtEnd_ = static_cast<std::uint32_t>(stampAtStart_ + since);
        }
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        const QEvent::Type type = event->type();
        const bool input = IsUserInput(type);
        const std::uint32_t stamp =
            event->isInputEvent() ? Stamp(*static_cast<const QInputEvent*>(event)) : 0;
        if (holds_ > 0) return input && !ForTheModalBox(receiver);
        if (refusingQueued_ && (input || stamp != 0)) {
            if (stamp != 0) {
                if (stampAtStart_ != 0)
                    refusingQueued_ = static_cast<std::int32_t>(stamp - stampAtEnd_) <= 0;
                else
                    refusingQueued_ = Clock::now() - releasedAt_ < kCatchUp;
            } else if (stampAtStart_ == 0 && Clock::now() - releasedAt_ >= kCatchUp) {
                refusingQueued_ = false;
            }
            // An input without a stamp of its own (a shortcut) goes as the one it came from.
            if (refusingQueued_) return input;
        }
        if (stamp != 0) {
            lastStamp_ = stamp;
            lastSeen_ = Clock::now();
        }
        return false;
    }

private:
    static constexpr QEvent::Type kPostedInput[] = {QEvent::MouseButtonPress,
                                                    QEvent::MouseButtonRelease,
                                                    QEvent::MouseButtonDblClick,
                                                    QEvent::Wheel,
                                                    QEvent::KeyPress,
                                                    QEvent::KeyRelease};
    static constexpr auto kDeliveryLag = std::chrono::milliseconds(50);
    static constexpr auto kCatchUp = std::chrono::milliseconds(250);

    // The window systems' stamps are 32-bit milliseconds that wrap; 0 is none.
    static std::uint32_t Stamp(const QInputEvent& event) {
        return static_cast<std::uint32_t>(event.timestamp());
    }

    // A platform without a window system of its own (offscreen) queues no input while waiting.
    static bool WindowSystemQueuesInput() {
        const QString platform = QGuiApplication::platformName();
        return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
    }

    void Install() {
        if (installed_) return;
        QCoreApplication::instance()->installEventFilter(this);
        installed_ = true;
    }

    int holds_ = 0;
    bool installed_ = false;
    bool refusingQueued_ = false;
    // The last input delivered outside a wait: its stamp and when it was seen.
    std::uint32_t lastStamp_ = 0;
    Clock::time_point lastSeen_{};
    std::uint32_t stampAtStart_ = 0;
    Clock::time_point seenAtStart_{};
    std::uint32_t stampAtEnd_ = 0;
    Clock::time_point releasedAt_{};
};

// From the application's start on, so that the input that starts the first wait is seen.
void WatchInputFromTheStart() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) InputRefusal::Get();
}
Q_COREAPP_STARTUP_FUNCTION(WatchInputFromTheStart)

std::string Amount(std::uint64_t bytes) {
    char text[32];
    if (bytes < 1024 * 1024)
        std::snprintf(text, sizeof text, "%.0f KB", static_cast<double>(bytes) / 1024);
    else
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024 * 1024));
    return text;
}

// Says, over the bottom of the window in front, what the program waits for: a bar that fills as
// the call reports progress, or that moves while nothing is known.
class WaitSign : public QWidget {
public:
    WaitSign(QWidget* host, std::string waitingFor, const WaitProgress* progress)
        : QWidget(host), waitingFor_(std::move(waitingFor)), progress_(progress) {
        setObjectName("WaitSign");
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        const int width = std::max(160, std::min(host->width() - 40, 440));
        setGeometry((host->width() - width) / 2, std::max(0, host->height() - 52 - 24), width, 52);
        Advance();
        raise();
        show();
    }

    void Advance() {
        std::string text = waitingFor_;
        if (progress_ != nullptr && progress_->Done() > 0) {
            text += ": " + Amount(progress_->Done());
            if (progress_->Total() > 0) text += " of " + Amount(progress_->Total());
        }
        text_ = QString::fromStdString(text + "...");
        setAccessibleName(text_);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(32, 32, 32, 235));
        painter.drawRoundedRect(rect(), 6, 6);
        painter.setPen(Qt::white);
        painter.drawText(QRect(10, 6, width() - 20, 22), Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text_, Qt::ElideRight, width() - 20));
        const QRect track(10, 34, width() - 20, 8);
        painter.setBrush(QColor(90, 90, 90));
        painter.setPen(Qt::NoPen);
        painter.drawRect(track);
        painter.setBrush(QColor(80, 160, 255));
        const std::uint64_t total = progress_ != nullptr ? progress_->Total() : 0;
        if (total > 0) {
            const double share = std::min(1.0, static_cast<double>(progress_->Done()) / total);
            painter.drawRect(track.x(), track.y(), static_cast<int>(track.width() * share),
                             track.height());
        } else {
            // A block running along the track, once every 1.5 s.
            const auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started_)
                    .count();
            const int block = track.width() / 5;
            const int x = static_cast<int>((ms % 1500) * (track.width() + block) / 1500) - block;
            painter.setClipRect(track);
            painter.drawRect(track.x() + x, track.y(), block, track.height());
        }
    }

private:
    std::string waitingFor_;
    const WaitProgress* progress_;
    QString text_;
    Clock::time_point started_ = Clock::now();
};

QWidget* WindowInFront() {
    if (QWidget* active = QApplication::activeWindow()) return active;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowType() == Qt::Window) return widget;
    }
    return nullptr;
}

// Puts every shown window's picture on the screen again. The window system's requests to repaint
// (a window laid over ours went away) are not read while waiting, since reading them would deliver
// input and queued calls too; the pictures painted last are still there to be shown.
void ShowWindowsAsTheyAre() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        QWindow* window = widget->windowHandle();
        QBackingStore* store = widget->backingStore();
        if (!widget->isVisible() || window == nullptr || !window->isExposed() || store == nullptr)
            continue;
        if (store->size().isEmpty()) continue;
        store->flush(QRegion(QRect(QPoint(0, 0), store->size())), window);
    }
}

}  // namespace

// No event loop runs here: a timer, a queued call or another thread's hand-off would run a
// handler in the middle of the caller's. Only the widgets' pending repaints are delivered, and
// the worker's own hand-offs, which it waits for.
void RunWithoutFreezing(const std::string& waitingFor, const std::function<void()>& work,
                        const WaitProgress* progress) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) {
        work();
        return;
    }
    Hourglass hourglass;
    InputRefusal::Get().Hold();
    QPointer<WaitSign> sign;
    if (QWidget* host = WindowInFront()) sign = new WaitSign(host, waitingFor, progress);
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard lock(mutex);
        done = true;
        ended.notify_all();
    });
    const std::thread::id from = worker.get_id();
    Clock::time_point shown = Clock::now();
    for (;;) {
        {
            std::unique_lock lock(mutex);
            if (ended.wait_for(lock, kServeEvery, [&] { return done; })) break;
        }
        RunPendingHandOffsFrom(from);
        if (Clock::now() - shown >= kShowEvery) {
            if (sign) sign->Advance();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
            ShowWindowsAsTheyAre();
            shown = Clock::now();
        } else {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        }
    }
    worker.join();
    delete sign.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    InputRefusal::Get().Release();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace platform::ui
