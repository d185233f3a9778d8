/*
 * Sends Inhibit to the session's screen saver service and ties the matching UnInhibit to the
 * lifetime of a shared_ptr. The reply with the cookie and the release of the holder may come in
 * either order; whichever comes second sends UnInhibit. Both work on one TInhibition, whose plain
 * flags have no lock, so they belong on one thread.
 */
#include "platform/os/KeepAwake.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QString>

namespace platform::os {

namespace {

const char* const kService = "org.freedesktop.ScreenSaver";
const char* const kPath = "/org/freedesktop/ScreenSaver";
const char* const kInterface = "org.freedesktop.ScreenSaver";

// Shared between the holder and the pending Inhibit reply.
struct TInhibition {
    QDBusConnection bus;
    bool haveCookie = false;
    bool released = false;
    unsigned cookie = 0;

    void UnInhibit() {
        QDBusMessage call =
            QDBusMessage::createMethodCall(kService, kPath, kInterface, "UnInhibit");
        call << cookie;
        bus.asyncCall(call);
    }
};

}  // namespace

std::shared_ptr<void> KeepAwake::Hold(const std::string& application, const std::string& reason) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return nullptr;
    }
    auto state = std::make_shared<TInhibition>(TInhibition{bus});
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Inhibit");
    call << QString::fromStdString(application) << QString::fromStdString(reason);
    // The watcher has no parent; it deletes itself in the finished handler, on errors too.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [state](QDBusPendingCallWatcher* w) {
                         QDBusPendingReply<unsigned> reply = *w;
                         w->deleteLater();
                         if (reply.isError()) {
                             return;
                         }
                         state->cookie = reply.value();
                         state->haveCookie = true;
                         // The holder went before the cookie came, so the inhibition is undone
                         // now.
                         if (state->released) {
                             state->UnInhibit();
                         }
                     });
    // The deleter frees nothing itself; its captured copy of state keeps the object alive until
    // the holder is gone.
    return std::shared_ptr<void>(state.get(), [state](void*) {
        state->released = true;
        if (state->haveCookie) {
            state->UnInhibit();
        }
    });
}

}  // namespace platform::os
