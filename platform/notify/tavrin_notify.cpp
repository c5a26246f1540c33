// tavrin_notify, the program's sender of one desktop notification: started by
// the program for each notification, it sends it to the notification service
// on the session bus and ends. Whatever the bus does, the program never waits
// for it: the program ends it at its own close, and it ends itself after a
// time of its own.
//   tavrin_notify BUS_ADDRESS APP_NAME ICON_PATH TITLE BODY EXPIRE_TIMEOUT_MS
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QStringList>
#include <QVariantMap>

namespace {

const char* const service = "org.freedesktop.Notifications";
const char* const object_path = "/org/freedesktop/Notifications";
const int reply_timeout_ms = 10000;
// The longest it lives, on a bus that stops answering on the way: less than
// the bus library's own limit on Hello (25 s), whose failure ends a process
// with the library's complaint on standard error, so that the time limit ends
// it first, quietly.
const unsigned life_s = 20;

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

QDBusMessage method_call(const char* method) {
    return QDBusMessage::createMethodCall(service, object_path, service, method);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) return 2;
    // Its time limit ends it quietly, whatever the program's signal mask was.
    ::signal(SIGALRM, SIG_DFL);
    sigset_t alarm_only;
    sigemptyset(&alarm_only);
    sigaddset(&alarm_only, SIGALRM);
    sigprocmask(SIG_UNBLOCK, &alarm_only, nullptr);
    ::alarm(life_s);

    // The fields are the arguments as given: the toolkit sees none of them.
    int name_only = 1;
    QCoreApplication application(name_only, argv);
    const auto field = [&](int i) { return QString::fromUtf8(argv[i]); };
    bool number = false;
    const int expire_timeout = field(6).toInt(&number);
    if (!number) return 2;

    QDBusConnection bus = QDBusConnection::connectToBus(field(1), "tavrin_notify");
    if (!bus.isConnected()) return 1;
    // Without an answer the body goes as the plain text.
    const QDBusReply<QStringList> capabilities =
        bus.call(method_call("GetCapabilities"), QDBus::Block, reply_timeout_ms);
    const bool markup =
        capabilities.isValid() && capabilities.value().contains(QStringLiteral("body-markup"));
    QDBusMessage call = method_call("Notify");
    call << field(2) << uint(0) << field(3) << field(4) << (markup ? escaped_body(field(5)) : field(5))
         << QStringList() << QVariantMap() << expire_timeout;
    // Waited for, so that the call has left before the connection closes.
    const QDBusMessage reply = bus.call(call, QDBus::Block, reply_timeout_ms);
    QDBusConnection::disconnectFromBus("tavrin_notify");
    return reply.type() == QDBusMessage::ReplyMessage ? 0 : 1;
}
