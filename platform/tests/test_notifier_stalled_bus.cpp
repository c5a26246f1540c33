// Notifications on a real bus daemon behind a relay that stalls the senders
// (platform/testing/bus_proxy.py): one that cannot be shown within its
// display time of its time-up is dropped, never shown late, one held up for
// less than that is shown, and a sender that the bus never lets through ends
// by its own time limit.
// labels: real-service
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#include "platform/notifier.h"
#include "platform/notify/show_by_clock.h"
#include "platform/testing/bus_daemon.h"
#include "platform/testing/notification_bus.h"
#include "platform/testing/required_service.h"

namespace {

// The senders the notifier has started, in order.
QList<qint64> started;

// Reaped: no process of that number, not even one that has ended.
bool gone(qint64 pid) { return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH; }

// The notification of a time-up, titled `title`.
void notify_time_up(const QString& title, std::optional<int> timeout_s) {
    Notifier::instance().notify({title, "Event Time Up", "Tavrin", "logo.ico", "Tavrin Time Up", timeout_s});
}

}  // namespace

class NotifierStalledBusTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void a_sender_ends_by_its_own_time_limit();
    void late_notifications_are_dropped_data();
    void late_notifications_are_dropped();
    void a_notification_past_its_time_is_never_started();
    void notifications_held_within_their_time_are_shown_data();
    void notifications_held_within_their_time_are_shown();

  private:
    QStringList received() const;
    void stall(bool on);

    PrivateNotificationBus bus_;
    ChildDaemon relay_;
    QTemporaryDir dir_;
    QString gate_;
};

void NotifierStalledBusTest::initTestCase() {
    QVERIFY(dir_.isValid());
    QString error;
    if (!bus_.start(&error))
        TAVRIN_SKIP_MISSING("no session bus daemon (dbus-daemon) could be started: " + error);
    QVERIFY2(bus_.register_service(&error), qPrintable(error));
    // The service stays on the daemon itself; the senders come through the
    // relay, which stalls them while the gate file exists.
    gate_ = dir_.filePath("gate");
    if (!start_bus_proxy(relay_, dir_.filePath("bus"), bus_.address(), dir_.filePath("relay.log"),
                         {"hold-while", gate_}, &error))
        TAVRIN_SKIP_MISSING("python3 cannot play the bus relay: " + error);
    set_sender_started_hook([](qint64 pid) { started.append(pid); });
    QVERIFY(QDir::setCurrent(dir_.path()));
}

void NotifierStalledBusTest::init() {
    // The senders of the case before have ended and been reaped: a sender
    // still running would hold this case's first notification back.
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(started.cbegin(), started.cend(), gone), 60000);
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(dir_.filePath("bus")));
    bus_.service.received.clear();
    started.clear();
}

void NotifierStalledBusTest::cleanupTestCase() {
    set_sender_started_hook(nullptr);
    stall(false);
}

QStringList NotifierStalledBusTest::received() const {
    QStringList titles;
    for (const ReceivedNotification& n : bus_.service.received) titles << n.summary;
    return titles;
}

void NotifierStalledBusTest::stall(bool on) {
    if (on)
        QFile(gate_).open(QIODevice::WriteOnly);
    else
        QFile::remove(gate_);
}

// A bus whose listen queue is full keeps a sender in its connect() without
// end: with a display time of an hour, only the sender's own limit of 20 s
// ends it.
void NotifierStalledBusTest::a_sender_ends_by_its_own_time_limit() {
    const QString socket_path = dir_.filePath("busy");
    ChildDaemon busy;
    QString error;
    QVERIFY2(start_bus_proxy(busy, socket_path, bus_.address(), dir_.filePath("busy.log"),
                             {"busy-until", dir_.filePath("never")}, &error),
             qPrintable(error));
    // Connections the relay never accepts, until its queue is full.
    std::vector<int> waiting;
    QVERIFY2(fill_listen_queue(socket_path, &waiting, &error), qPrintable(error));

    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(socket_path));
    notify_time_up("limit", 3600);
    QCOMPARE(started.size(), 1);
    const qint64 sender = started.first();
    QVERIFY(!gone(sender));
    QVERIFY2(QTest::qWaitFor([&] { return gone(sender); }, 20000 + 60000),
             "the sender was still there a minute after its limit of 20 s");
    for (const int fd : waiting) ::close(fd);
}

// Time-ups in a row while the bus stalls every sender, until every one of
// them is past its time to be shown by, 10 s after it: none of them is shown
// once the bus goes on, and the next one is.
void NotifierStalledBusTest::late_notifications_are_dropped_data() {
    QTest::addColumn<std::optional<int>>("timeout_s");
    QTest::newRow("schedule timer, a display time of 10 s") << std::optional<int>(10);
    QTest::newRow("impromptu timer, the service's own display time") << std::optional<int>();
}

void NotifierStalledBusTest::late_notifications_are_dropped() {
    QFETCH(std::optional<int>, timeout_s);
    const qint64 show_within_ms = 10000;
    stall(true);
    // Eight time-ups within 2.6 s.
    for (int i = 1; i <= 8; ++i) {
        if (i > 1) QTest::qWait(370);
        notify_time_up(QString("late %1").arg(i), timeout_s);
    }
    const qint64 last = notify::monotonic_ms();
    QVERIFY(!started.isEmpty());
    // The bus goes on well after the last of them could still be shown.
    while (notify::monotonic_ms() < last + show_within_ms + 3000) QTest::qWait(100);
    stall(false);
    notify_time_up("after", timeout_s);
    QTRY_VERIFY_WITH_TIMEOUT(received().contains("after"), 120000);
    QCOMPARE(received().join(", "), "after");
}

// One that waits behind a stalled sender until its own time has passed is
// dropped without a sender.
void NotifierStalledBusTest::a_notification_past_its_time_is_never_started() {
    stall(true);
    notify_time_up("first", 15);  // its sender lives 15 s at most
    QCOMPARE(started.size(), 1);
    const qint64 first = started.first();
    for (const char* title : {"second", "third", "fourth"}) notify_time_up(title, 10);
    // Gone by its limit, and what came next has been looked at.
    QVERIFY2(QTest::qWaitFor([&] { return gone(first); }, 15000 + 60000),
             "the first sender was still there a minute after its time");
    QCOMPARE(started.size(), 1);
    stall(false);
    notify_time_up("after", 10);
    QTRY_VERIFY_WITH_TIMEOUT(received().contains("after"), 120000);
    QCOMPARE(received().join(", "), "after");
    QCOMPARE(started.size(), 2);
}

// Two time-ups while the bus stalls for 5 s, the second waiting behind the
// sender of the first: both are shown once the bus goes on, within the 10 s
// that one without a display time of its own, or with one of 0, is given.
void NotifierStalledBusTest::notifications_held_within_their_time_are_shown_data() {
    QTest::addColumn<std::optional<int>>("timeout_s");
    QTest::newRow("schedule timer, a display time of 10 s") << std::optional<int>(10);
    QTest::newRow("impromptu timer, the service's own display time") << std::optional<int>();
    QTest::newRow("a display time of 0, shown until closed") << std::optional<int>(0);
}

void NotifierStalledBusTest::notifications_held_within_their_time_are_shown() {
    QFETCH(std::optional<int>, timeout_s);
    stall(true);
    notify_time_up("held 1", timeout_s);
    notify_time_up("held 2", timeout_s);
    const qint64 asked = notify::monotonic_ms();
    QCOMPARE(started.size(), 1);
    while (notify::monotonic_ms() < asked + 5000) QTest::qWait(100);
    stall(false);
    QTRY_COMPARE_WITH_TIMEOUT(received().size(), 2, 30000);
    QCOMPARE(received().join(", "), "held 1, held 2");
}

QTEST_GUILESS_MAIN(NotifierStalledBusTest)
#include "test_notifier_stalled_bus.moc"
