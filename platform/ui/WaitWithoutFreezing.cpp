#include "platform/ui/WaitWithoutFreezing.h"

#include "platform/ui/Cursor.h"
#include "platform/ui/Synchronize.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QBackingStore>
#include <QEvent>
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

// Throws input away from the start of a wait until the input given during it has been delivered:
// it would only be delivered after the caller's handler, and start a second action. Input posted
// meanwhile is delivered (and thrown away) as the wait ends; what the window system queued comes
// once the event loop runs again, so the refusal lasts until the loop has nothing left to
// deliver (at most a second).
class InputRefusal : public QObject {
public:
    static InputRefusal& Get() {
        static InputRefusal* refusal = new InputRefusal;
        return *refusal;
    }

    void Hold() {
        ++generation_;
        if (holds_++ == 0) Install();
    }

    void Release() {
        if (--holds_ > 0) return;
        for (const QEvent::Type type : kPostedInput)
            QCoreApplication::sendPostedEvents(nullptr, type);
        if (!WindowSystemQueuesInput()) {
            Remove();
            return;
        }
        releasedAt_ = Clock::now();
        const std::uint64_t generation = generation_;
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
            QObject::disconnect(idle_);
            idle_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                                     [this, generation] {
                                         if (holds_ == 0 && generation == generation_) Remove();
                                     });
        }
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (!IsUserInput(event->type()) || ForTheModalBox(receiver)) return false;
        if (holds_ == 0 && Clock::now() - releasedAt_ > kLongestRefusal) {
            Remove();
            return false;
        }
        return true;
    }

private:
    static constexpr QEvent::Type kPostedInput[] = {QEvent::MouseButtonPress,
                                                    QEvent::MouseButtonRelease,
                                                    QEvent::MouseButtonDblClick,
                                                    QEvent::Wheel,
                                                    QEvent::KeyPress,
                                                    QEvent::KeyRelease};
    static constexpr auto kLongestRefusal = std::chrono::seconds(1);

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

    void Remove() {
        QObject::disconnect(idle_);
        if (!installed_) return;
        if (auto* app = QCoreApplication::instance()) app->removeEventFilter(this);
        installed_ = false;
    }

    int holds_ = 0;
    bool installed_ = false;
    std::uint64_t generation_ = 0;
    Clock::time_point releasedAt_{};
    QMetaObject::Connection idle_;
};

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
