#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QStringList>
#include <QVariantMap>
#include <algorithm>
#include <climits>

#include "platform/notifier.h"

namespace {

// The body of a notification may carry markup: the message is text, so every
// character that markup gives a meaning becomes an entity.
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
            case '"':
                out += QLatin1String("&quot;");
                break;
            case '\'':
                out += QLatin1String("&#39;");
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

// The desktop's notification service on the session bus. The call is sent
// without waiting for its reply: no bus, no service or a slow service cost the
// caller nothing, and the reply or error is dropped when it comes.
class BusNotifier : public Notifier {
  public:
    void notify(const Notification& n) override {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) return;
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
        call << n.app_name << uint(0) << icon_path(n.app_icon) << n.title << escaped_body(n.message)
             << QStringList() << QVariantMap() << expire_timeout_ms(n.timeout_s);
        bus.asyncCall(call);
    }
};

}  // namespace

Notifier& system_notifier() {
    static BusNotifier notifier;
    return notifier;
}
