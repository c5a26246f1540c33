#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVariantMap>
#include <algorithm>
#include <climits>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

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

// The desktop's notification service on the session bus, reached through a
// connection of its own. Nothing here waits on the bus in the caller's thread:
// the connection is made in a thread of its own once the bus has answered
// (connecting waits without limit on a bus that never answers), and each
// notification asks the service's capabilities, then sends, without waiting
// for either reply. With no bus, or no service, there is no notification.
class BusNotifier : public Notifier {
  public:
    BusNotifier() {
        if (::pipe2(abort_pipe_, O_CLOEXEC) != 0) abort_pipe_[0] = abort_pipe_[1] = -1;
    }

    ~BusNotifier() override {
        if (worker_) {
            if (abort_pipe_[1] >= 0) {
                [[maybe_unused]] const ssize_t woken = ::write(abort_pipe_[1], "x", 1);  // ends a bus probe
            }
            // A connection that hangs after the bus has answered is left to
            // itself; the thread is not destroyed while it runs.
            if (worker_->wait(5000)) delete worker_;
        }
        for (const int fd : abort_pipe_)
            if (fd >= 0) ::close(fd);
    }

    void notify(const Notification& n) override {
        if (bus_ && bus_->isConnected()) {
            send(n);
            return;
        }
        waiting_.append(n);
        if (!worker_) connect_in_background();
    }

  private:
    void connect_in_background() {
        const QByteArray address = platform::session_bus_address();
        const int abort_fd = abort_pipe_[0];
        worker_ = QThread::create([this, address, abort_fd] {
            std::optional<QDBusConnection> bus;
            if (!address.isEmpty() && platform::bus_answers(address, probe_timeout_ms, abort_fd)) {
                QDBusConnection::disconnectFromBus(connection_name);  // one that was lost
                bus = QDBusConnection::connectToBus(QString::fromUtf8(address), connection_name);
            }
            QMetaObject::invokeMethod(&context_, [this, bus] { connected(bus); }, Qt::QueuedConnection);
        });
        worker_->start();
    }

    void connected(const std::optional<QDBusConnection>& bus) {
        worker_->wait();
        delete worker_;
        worker_ = nullptr;
        QList<Notification> now;
        now.swap(waiting_);
        if (!bus || !bus->isConnected()) return;  // no bus: the notifications are dropped
        bus_ = bus;
        for (const Notification& n : now) send(n);
    }

    void send(const Notification& n) {
        auto* watcher = new QDBusPendingCallWatcher(
            bus_->asyncCall(method_call("GetCapabilities"), capabilities_timeout_ms), &context_);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &context_,
                         [this, n](QDBusPendingCallWatcher* done) {
                             const QDBusPendingReply<QStringList> reply = *done;
                             done->deleteLater();
                             // Without an answer the body goes as the plain text.
                             const bool markup =
                                 !reply.isError() && reply.value().contains(QStringLiteral("body-markup"));
                             QDBusMessage call = method_call("Notify");
                             call << n.app_name << uint(0) << icon_path(n.app_icon) << n.title
                                  << (markup ? escaped_body(n.message) : n.message) << QStringList()
                                  << QVariantMap() << expire_timeout_ms(n.timeout_s);
                             bus_->asyncCall(call);  // the reply is dropped when it comes
                         });
    }

    QObject context_;  // in the caller's thread: where the replies are handled
    std::optional<QDBusConnection> bus_;
    QList<Notification> waiting_;  // sent once connected
    QThread* worker_ = nullptr;    // connecting
    int abort_pipe_[2] = {-1, -1};
};

}  // namespace

Notifier& system_notifier() {
    static BusNotifier notifier;
    return notifier;
}
