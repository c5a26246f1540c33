// tavrin_notify, the program's sender of one desktop notification: started by
// the program for each notification, it sends it to the notification service
// on the session bus and ends. Whatever the bus does, the program never waits
// for it: the program ends it at its own close, and it ends itself at the
// notification's time to be shown by, or after a time of its own if that
// comes first, so that it never sends a notification late.
//   tavrin_notify BUS_ADDRESS APP_NAME ICON_PATH TITLE BODY EXPIRE_TIMEOUT_MS SHOW_BY_MS
// SHOW_BY_MS is the latest moment to send it, on the clock of show_by_clock.h.
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QStringList>
#include <QVariantMap>
#include <algorithm>

#include "platform/notify/show_by_clock.h"

namespace {

const char* const service = "org.freedesktop.Notifications";
const char* const object_path = "/org/freedesktop/Notifications";
const int reply_timeout_ms = 10000;
// The longest it lives, on a bus that stops answering on the way, whatever
// the notification's time: less than the bus library's own limit on Hello
// (25 s), whose failure ends a process with the library's complaint on
// standard error, so that the time limit ends it first, quietly.
const std::int64_t life_ms = 20000;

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
    if (argc != 8) return 2;
    bool number = false;
    const std::int64_t show_by_ms = QByteArray(argv[7]).toLongLong(&number);
    if (!number) return 2;
    const std::int64_t left_ms = show_by_ms - notify::monotonic_ms();
    if (left_ms <= 0) return 3;  // too late to be shown: nothing is sent
    // Its end ends it quietly wherever it stands, in the middle of the
    // connecting too: SIGALRM's default ends the process and runs nothing of
    // the bus library, whatever the program's signal mask was. Sent in time, a
    // notification has left with its call; one not sent by then is not sent.
    ::signal(SIGALRM, SIG_DFL);
    sigset_t alarm_only;
    sigemptyset(&alarm_only);
    sigaddset(&alarm_only, SIGALRM);
    sigprocmask(SIG_UNBLOCK, &alarm_only, nullptr);
    const std::int64_t end_ms = std::min(left_ms, life_ms);
    itimerval end{};
    end.it_value.tv_sec = time_t(end_ms / 1000);
    end.it_value.tv_usec = suseconds_t(end_ms % 1000 * 1000);
    ::setitimer(ITIMER_REAL, &end, nullptr);

    // The fields are the arguments as given: the toolkit sees none of them.
    int name_only = 1;
    QCoreApplication application(name_only, argv);
    const auto field = [&](int i) { return QString::fromUtf8(argv[i]); };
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
    // Waited for (until its end at the latest), so that the call has left
    // before the connection closes.
    const QDBusMessage reply = bus.call(call, QDBus::Block, reply_timeout_ms);
    QDBusConnection::disconnectFromBus("tavrin_notify");
    return reply.type() == QDBusMessage::ReplyMessage ? 0 : 1;
}
