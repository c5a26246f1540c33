// A test's own session bus with a notification service that records each call.
#include "platform/testing/notification_bus.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QPair>
#include <algorithm>

#include "platform/testing/bus_daemon.h"

namespace {

// The name under which register_service opens its connection and under which the destructor closes
// it; connectToBus with a name already in use returns that same connection.
const char* const service_connection = "notification_service";

}  // namespace

// Returns the number of calls so far as the notification's id, so the first call gets 1 and the
// second 2, and no id is 0.
uint FakeNotificationService::Notify(const QString& app_name, uint replaces_id, const QString& app_icon,
                                     const QString& summary, const QString& body, const QStringList& actions,
                                     const QVariantMap& hints, int expire_timeout) {
    received.append({app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout});
    return static_cast<uint>(received.size());
}

// "a &lt;b&gt; &amp; c" reads back as "a <b> & c", while "x & y" or "&nbsp;" gives nothing,
// because find_if finds no listed entity at that "&".
std::optional<QString> shown_from_markup(const QString& body) {
    static const QList<QPair<QString, QChar>> entities = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    QString shown;
    for (qsizetype i = 0; i < body.size();) {
        const QChar c = body[i];
        if (c == '<' || c == '>') return std::nullopt;
        if (c != '&') {
            shown += c;
            ++i;
            continue;
        }
        const auto known = std::find_if(entities.begin(), entities.end(),
                                        [&](const auto& e) { return body.mid(i).startsWith(e.first); });
        if (known == entities.end()) return std::nullopt;
        shown += known->second;
        i += known->first.size();
    }
    return shown;
}

bool PrivateNotificationBus::start(QString* error) {
    // An empty address is how start_bus_daemon reports failure, with `error` already filled.
    const QByteArray address = start_bus_daemon(daemon_, error);
    if (address.isEmpty()) return false;
    // The variable is what makes this daemon the process's session bus; address_ keeps the address
    // for register_service.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    address_ = QString::fromUtf8(address);
    return true;
}

bool PrivateNotificationBus::register_service(QString* error) {
    QDBusConnection bus = QDBusConnection::connectToBus(address_, service_connection);
    // Set before the check, so the destructor releases the named connection whatever came of
    // connecting.
    connected_ = true;
    if (!bus.isConnected()) {
        *error = "no connection to the private bus: " + bus.lastError().message();
        return false;
    }
    // The object is exported before the well-known name is taken, so a client that finds the name
    // also finds Notify.
    if (!bus.registerObject("/org/freedesktop/Notifications", &service, QDBusConnection::ExportAllSlots) ||
        !bus.registerService("org.freedesktop.Notifications")) {
        *error = "the notification service could not be registered: " + bus.lastError().message();
        return false;
    }
    return true;
}

PrivateNotificationBus::~PrivateNotificationBus() {
    // The connection is closed while the daemon still runs; only then is the daemon ended.
    if (connected_) QDBusConnection::disconnectFromBus(service_connection);
    daemon_.stop();
}
