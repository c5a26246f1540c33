// Desktop notifications on Linux: the notification service on the session
// bus, over a connection of the notifier's own.
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/bus_probe.h"
#include "platform/notifier.h"

namespace {

const char* const connection_name = "tavrin_notifications";
const char* const service = "org.freedesktop.Notifications";
const char* const object_path = "/org/freedesktop/Notifications";
// Generous on a busy machine; nothing waits on either but a thread of its own
// or a pending reply.
const int probe_timeout_ms = 10000;
const int capabilities_timeout_ms = 10000;

// A body for a service that reads markup: the three characters markup gives a
// meaning become the entities every such service knows; quotes stay as they
// are, since not every service knows their entities.
QString escaped_body(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
            case '&':
                out += QLatin1String("&amp;");
                break;
            case '<':
                out += QLatin1String("&lt;");
                break;
            case '>':
                out += QLatin1String("&gt;");
                break;
            default:
                out += c;
        }
    }
    return out;
}

QString icon_path(const QString& icon) {
    if (icon.isEmpty()) return icon;
    return QDir::cleanPath(QDir::current().absoluteFilePath(icon));
}

int expire_timeout_ms(const std::optional<int>& timeout_s) {
    if (!timeout_s) return -1;  // the service decides
    return static_cast<int>(std::clamp<qint64>(qint64(*timeout_s) * 1000, 0, INT_MAX));
}

QDBusMessage method_call(const char* method) {
    return QDBusMessage::createMethodCall(service, object_path, service, method);
}

// What the connecting thread shares with its notifier, held by both through a
// shared_ptr: the thread owns only this and the bus's address, so however late
// its connection comes back it finds the pipe it polls still open and reaches
// the notifier only through `receiver`, which the notifier clears, under
// `lock`, before it goes.
struct Connecting {
    Connecting() {
        if (::pipe2(abort_pipe, O_CLOEXEC) != 0) abort_pipe[0] = abort_pipe[1] = -1;
    }
    ~Connecting() {
        for (const int fd : abort_pipe)
            if (fd >= 0) ::close(fd);
    }
    Connecting(const Connecting&) = delete;
    Connecting& operator=(const Connecting&) = delete;

    std::mutex lock;
    std::condition_variable ended;
    QObject* receiver = nullptr;             // where the outcome is posted; nullptr once the notifier is gone
    std::function<void(bool)> on_connected;  // run in the receiver's thread
    bool running = false;                    // a thread is connecting
    QByteArray address;                      // the bus it connects to
    int abort_pipe[2] = {-1, -1};
};

// The notifier's shared state while the application object lives, for the
// hang-up at its end.
std::weak_ptr<Connecting> current_connecting;

// At the end of the application object, before the bus library's own end
// (which waits for a connecting that may never end): a connection still being
// made is hung up on, so that it fails at once, and its thread is given a
// moment to finish.
void hang_up_on_connecting() {
    const std::shared_ptr<Connecting> connecting = current_connecting.lock();
    if (!connecting) return;
    std::unique_lock<std::mutex> hold(connecting->lock);
    if (!connecting->running) return;
    if (connecting->abort_pipe[1] >= 0) {
        [[maybe_unused]] const ssize_t woken =
            ::write(connecting->abort_pipe[1], "x", 1);  // ends a bus probe
    }
    platform::hang_up_on(connecting->address);
    connecting->ended.wait_for(hold, std::chrono::seconds(5), [&] { return !connecting->running; });
}

// The desktop's notification service on the session bus, reached through a
// connection of its own. Nothing here waits on the bus in the caller's thread:
// the connection is made in a thread of its own once the bus has answered
// (connecting waits without limit on a bus that stops answering), and each
// notification asks the service's capabilities, then sends, without waiting
// for either reply. With no bus, or no service, there is no notification.
class BusNotifier : public Notifier {
  public:
    BusNotifier() : connecting_(std::make_shared<Connecting>()) {
        connecting_->receiver = &context_;
        connecting_->on_connected = [this](bool connected) { this->connected(connected); };
    }

    ~BusNotifier() override {
        const std::lock_guard<std::mutex> hold(connecting_->lock);
        connecting_->receiver = nullptr;
        connecting_->on_connected = nullptr;
        if (connecting_->running && connecting_->abort_pipe[1] >= 0) {
            [[maybe_unused]] const ssize_t woken =
                ::write(connecting_->abort_pipe[1], "x", 1);  // ends a bus probe
        }
    }

    void notify(const Notification& n) override {
        if (bus_ && bus_->isConnected()) {
            send(n);
            return;
        }
        waiting_.append(n);
        if (!awaiting_) connect_in_background();
    }

  private:
    void connect_in_background() {
        awaiting_ = true;
        const QByteArray address = platform::session_bus_address();
        {
            const std::lock_guard<std::mutex> hold(connecting_->lock);
            connecting_->running = true;
            connecting_->address = address;
        }
        if (current_connecting.expired()) {
            current_connecting = connecting_;
            qAddPostRoutine(hang_up_on_connecting);
        }
        std::thread([shared = connecting_, address] {
            bool connected = false;
            if (!address.isEmpty() &&
                platform::bus_answers(address, probe_timeout_ms, shared->abort_pipe[0])) {
                QDBusConnection::disconnectFromBus(connection_name);  // one that was lost
                // Handed over by its name: the thread keeps no connection.
                connected =
                    QDBusConnection::connectToBus(QString::fromUtf8(address), connection_name).isConnected();
            }
            const std::lock_guard<std::mutex> hold(shared->lock);
            shared->running = false;
            // Run, if ever, in the receiver's thread while the receiver lives:
            // a notifier that has gone takes its posted outcome with it.
            if (shared->receiver)
                QMetaObject::invokeMethod(
                    shared->receiver,
                    [shared, connected] {
                        if (shared->on_connected) shared->on_connected(connected);
                    },
                    Qt::QueuedConnection);
            shared->ended.notify_all();
        }).detach();
    }

    void connected(bool connected) {
        awaiting_ = false;
        QList<Notification> now;
        now.swap(waiting_);
        if (!connected) return;  // no bus: the notifications are dropped
        bus_ = QDBusConnection(connection_name);
        for (const Notification& n : now) send(n);
    }

    void send(const Notification& n) {
        auto* watcher = new QDBusPendingCallWatcher(
            bus_->asyncCall(method_call("GetCapabilities"), capabilities_timeout_ms), &context_);
        QObject::connect(
            watcher, &QDBusPendingCallWatcher::finished, &context_, [this, n](QDBusPendingCallWatcher* done) {
                const QDBusPendingReply<QStringList> reply = *done;
                done->deleteLater();
                // Without an answer the body goes as the plain text.
                const bool markup = !reply.isError() && reply.value().contains(QStringLiteral("body-markup"));
                QDBusMessage call = method_call("Notify");
                call << n.app_name << uint(0) << icon_path(n.app_icon) << n.title
                     << (markup ? escaped_body(n.message) : n.message) << QStringList() << QVariantMap()
                     << expire_timeout_ms(n.timeout_s);
                bus_->asyncCall(call);  // the reply is dropped when it comes
            });
    }

    QObject context_;  // in the caller's thread: where the replies and the connecting's outcome are handled
    std::optional<QDBusConnection> bus_;
    QList<Notification> waiting_;  // sent once connected
    bool awaiting_ = false;        // a connecting's outcome is to come
    std::shared_ptr<Connecting> connecting_;
};

}  // namespace

Notifier& system_notifier() {
    static BusNotifier notifier;
    return notifier;
}
