// The desktop notification over a real session bus of the test's own, with a
// notification service that records what reaches it.
// labels: real-service
#include <signal.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "platform/end_signals.h"
#include "platform/notifier.h"
#include "platform/notify/show_by_clock.h"
#include "platform/testing/child_process.h"
#include "platform/testing/notification_bus.h"
#include "platform/testing/program_folder.h"
#include "platform/testing/required_service.h"

namespace {

const char* const no_bus_child = "TAVRIN_NOTIFIER_NO_BUS_CHILD";

// The senders started since it was last set to 0, and how many of those
// still to come get an end signal the moment they are made.
int senders_started = 0;
int senders_to_signal = 0;

void count_sender(qint64 pid) {
    ++senders_started;
    if (senders_to_signal <= 0) return;
    static const int end_signals[] = {SIGTERM, SIGHUP, SIGINT};
    ::kill(pid_t(pid), end_signals[--senders_to_signal % 3]);
}

QStringList summaries(const FakeNotificationService& service) {
    QStringList got;
    for (const ReceivedNotification& n : service.received) got << n.summary;
    return got;
}

// The child processes of this one named `name`, running or ended and not
// reaped yet.
int children_named(const QByteArray& name) {
    int found = 0;
    const QByteArray own = QByteArray::number(::getpid());
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly)) continue;
        // pid (comm) state ppid ...
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
        if (open < 0 || close < open) continue;
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (line.mid(open + 1, close - open - 1) == name.left(15) && rest.size() > 1 && rest[1] == own)
            ++found;
    }
    return found;
}

}  // namespace

class NotifierTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void cleanupTestCase();
    void every_field_reaches_the_service_data();
    void every_field_reaches_the_service();
    void the_text_as_shown_data();
    void the_text_as_shown();
    void one_after_another_in_order();
    void a_signal_at_a_senders_start_ends_only_the_sender();
    void a_sender_started_after_its_time_sends_nothing();
    void without_a_bus_nothing_is_sent_and_nothing_fails_data();
    void without_a_bus_nothing_is_sent_and_nothing_fails();

  private:
    bool child() const { return qEnvironmentVariableIsSet(no_bus_child); }

    PrivateNotificationBus bus_;
    FakeNotificationService& service_ = bus_.service;
    QTemporaryDir program_dir_;
    QString old_dir_;
};

void NotifierTest::initTestCase() {
    set_sender_started_hook(count_sender);
    if (child()) return;
    QVERIFY(program_dir_.isValid());
    // The bus must be there before anything in this process opens the session bus.
    QString error;
    if (!bus_.start(&error))
        TAVRIN_SKIP_MISSING("no session bus daemon (dbus-daemon) could be started: " + error);
    QVERIFY2(bus_.register_service(&error), qPrintable(error));

    old_dir_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(program_dir_.path()));  // the program folder
}

void NotifierTest::cleanupTestCase() {
    set_sender_started_hook(nullptr);
    if (child()) return;
    QDir::setCurrent(old_dir_);
}

void NotifierTest::every_field_reaches_the_service_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<std::optional<int>>("timeout_s");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("icon_path");
    QTest::addColumn<int>("expire_timeout");

    const QString here = QDir::currentPath();
    QTest::newRow("schedule timer") << "For: Welcome Address"
                                    << "logo.ico" << std::optional<int>(10) << "For: Welcome Address"
                                    << here + "/logo.ico" << 10000;
    QTest::newRow("impromptu timer, service's own display time")
        << "Event Time Up"
        << "logo.ico" << std::optional<int>() << "Event Time Up" << here + "/logo.ico" << -1;
    QTest::newRow("markup characters, to a service without markup")
        << "For: Q&A <B> \"Live\" 'N'"
        << "./logo.ico" << std::optional<int>(10) << "For: Q&A <B> \"Live\" 'N'" << here + "/logo.ico"
        << 10000;
    QTest::newRow("absolute icon") << "For: X"
                                   << "/usr/share/tavrin/logo.ico" << std::optional<int>(30) << "For: X"
                                   << "/usr/share/tavrin/logo.ico" << 30000;
}

void NotifierTest::every_field_reaches_the_service() {
    if (child()) QSKIP("runs in the test's own process");
    QFETCH(QString, message);
    QFETCH(QString, icon);
    QFETCH(std::optional<int>, timeout_s);
    QFETCH(QString, body);
    QFETCH(QString, icon_path);
    QFETCH(int, expire_timeout);

    service_.received.clear();
    service_.capabilities = QStringList{"body"};
    Notifier::instance().notify({"Time Up & <more>", message, "Tavrin", icon, "Tavrin Time Up", timeout_s});
    QTRY_COMPARE_WITH_TIMEOUT(service_.received.size(), 1, 10000);

    const ReceivedNotification& got = service_.received.first();
    QCOMPARE(got.app_name, "Tavrin");
    QCOMPARE(got.replaces_id, 0u);
    QCOMPARE(got.app_icon, icon_path);
    QCOMPARE(got.summary, "Time Up & <more>");  // the summary is never markup
    QCOMPARE(got.body, body);
    QVERIFY(got.actions.isEmpty());
    QVERIFY(got.hints.isEmpty());
    QCOMPARE(got.expire_timeout, expire_timeout);
    // Each is sent by a process of its own, which is reaped once it has ended.
    QTRY_COMPARE_WITH_TIMEOUT(children_named("tavrin_notify"), 0, 30000);
}

// Each message reads the same on a service with and without markup: the body is
// escaped exactly when the service says it reads markup.
void NotifierTest::the_text_as_shown_data() {
    QTest::addColumn<QStringList>("capabilities");
    QTest::addColumn<QString>("message");

    const QList<QPair<const char*, QStringList>> services = {
        {"no capabilities", {}},
        {"body only", {"body", "actions"}},
        {"body-markup", {"body", "body-markup", "body-hyperlinks"}},
    };
    for (const auto& [name, capabilities] : services)
        for (const QString message : {"For: Q&A", "For: <B>X</B> & Co", "For: John'S \"Talk\""})
            QTest::addRow("%s: %s", name, qPrintable(message)) << capabilities << message;
}

void NotifierTest::the_text_as_shown() {
    if (child()) QSKIP("runs in the test's own process");
    QFETCH(QStringList, capabilities);
    QFETCH(QString, message);

    service_.received.clear();
    service_.capabilities = capabilities;
    Notifier::instance().notify({"Time Up", message, "Tavrin", "logo.ico", "Tavrin Time Up", 10});
    QTRY_COMPARE_WITH_TIMEOUT(service_.received.size(), 1, 10000);
    const QString body = service_.received.first().body;
    if (capabilities.contains("body-markup")) {
        const std::optional<QString> shown = shown_from_markup(body);
        QVERIFY2(shown, qPrintable("not markup that every service reads: " + body));
        QCOMPARE(*shown, message);
    } else {
        QCOMPARE(body, message);
    }
}

// Asked for in a row, the notifications reach the service in that order.
void NotifierTest::one_after_another_in_order() {
    if (child()) QSKIP("runs in the test's own process");
    service_.received.clear();
    service_.capabilities = QStringList{"body"};
    const QStringList titles = {"first", "second", "third", "fourth", "fifth"};
    for (const QString& title : titles)
        Notifier::instance().notify({title, "Event Time Up", "Tavrin", "logo.ico", "Tavrin Time Up", 10});
    QTRY_COMPARE_WITH_TIMEOUT(service_.received.size(), titles.size(), 30000);
    QCOMPARE(summaries(service_), titles);
}

// A signal that reaches a sender between its making and the start of the
// sender program ends the sender, as the signal's default does, and never
// this process: the sender runs none of this process's handlers, among them
// that of the end signals, which would end the program's loop.
void NotifierTest::a_signal_at_a_senders_start_ends_only_the_sender() {
    if (child()) QSKIP("runs in the test's own process");
    service_.received.clear();
    service_.capabilities = QStringList{"body"};
    const platform::EndSignals end_signals;
    const int signalled = 20;
    senders_to_signal = signalled;
    for (int i = 0; i < signalled; ++i)
        Notifier::instance().notify(
            {"signalled", "Event Time Up", "Tavrin", "logo.ico", "Tavrin Time Up", 10});
    // The senders go one after another: once this one has been shown, each
    // signalled one has ended.
    Notifier::instance().notify({"after", "Event Time Up", "Tavrin", "logo.ico", "Tavrin Time Up", 10});
    QTRY_VERIFY_WITH_TIMEOUT(summaries(service_).contains("after"), 120000);
    QCOMPARE(senders_to_signal, 0);
    QVERIFY2(!end_signals.received(), "a signal sent to a starting sender ended this process's loop");
    QCOMPARE(summaries(service_).join(", "), "after");
}

// The sender itself, started once its time to be shown by has passed (the
// program was held up between its look at the time and the sender's start),
// sends nothing: only the one started after it, in time, reaches the service.
void NotifierTest::a_sender_started_after_its_time_sends_nothing() {
    if (child()) QSKIP("runs in the test's own process");
    service_.received.clear();
    service_.capabilities = QStringList{"body"};
    const auto start = [this](const QString& title, qint64 show_by_ms) {
        auto sender = std::make_unique<QProcess>();
        sender->start(ProgramFolderCopy::built_program_dir() + "/tavrin_notify",
                      {QString::fromUtf8(bus_.address()), "Tavrin", "", title, "Event Time Up", "10000",
                       QString::number(show_by_ms)});
        return sender;
    };
    const auto late = start("late", notify::monotonic_ms() - 1000);
    QVERIFY2(late->waitForStarted(60000), qPrintable(late->errorString()));
    // The service answers from this loop, so a sender that did send could end.
    QTRY_VERIFY_WITH_TIMEOUT(late->state() == QProcess::NotRunning, 60000);
    // Whatever the late one sent reached the service before this one's.
    const auto in_time = start("in time", notify::monotonic_ms() + 60000);
    QTRY_VERIFY_WITH_TIMEOUT(summaries(service_).contains("in time"), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(in_time->state() == QProcess::NotRunning, 60000);
    QCOMPARE(summaries(service_).join(", "), "in time");
}

// Without a session bus no sender is started; with an address where no bus
// listens, each sender finds none and ends, and this process goes on.
void NotifierTest::without_a_bus_nothing_is_sent_and_nothing_fails_data() {
    QTest::addColumn<bool>("address");
    QTest::newRow("no address and no bus in the runtime folder") << false;
    QTest::newRow("an address where no bus listens") << true;
}

void NotifierTest::without_a_bus_nothing_is_sent_and_nothing_fails() {
    QFETCH(bool, address);
    if (child()) {
        QVERIFY(!QDBusConnection::sessionBus().isConnected());
        senders_started = 0;
        Notifier::instance().notify({"Time Up", "Event Time Up", "Tavrin", "logo.ico", "Tavrin Time Up", 10});
        Notifier::instance().notify({"Time Up", "Event Time Up", "Tavrin", "logo.ico", "Tavrin Time Up", {}});
        if (!address) {
            QCOMPARE(senders_started, 0);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(senders_started, 2, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(children_named("tavrin_notify"), 0, 30000);
        return;
    }
    // The session bus of a process is opened once: this runs in a process of its
    // own without one.
    QTemporaryDir nowhere;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(no_bus_child, "1");
    env.insert("XDG_RUNTIME_DIR", nowhere.path());
    if (address)
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + nowhere.filePath("no_bus"));
    else
        env.remove("DBUS_SESSION_BUS_ADDRESS");
    env.remove("DISPLAY");  // nothing to start a bus for
    const CommandResult run = run_command(
        QCoreApplication::applicationFilePath(),
        {QString("without_a_bus_nothing_is_sent_and_nothing_fails:") + QTest::currentDataTag()}, 60000, env);
    QVERIFY2(run.ok(), run.out.constData());
}

QTEST_GUILESS_MAIN(NotifierTest)
#include "test_notifier.moc"
