// The program's end while the notifications' connection is still being made:
// a bus that answers the probe and then holds the connection. The process
// ends cleanly, whenever the held connection comes back.
// labels: real-service
#include <QDBusConnection>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/notifier.h"
#include "platform/testing/bus_daemon.h"
#include "platform/testing/required_service.h"

namespace {

const char* const child_log = "TAVRIN_NOTIFIER_EXIT_CHILD";

int lines_in(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
}

}  // namespace

class NotifierExitTest : public QObject {
    Q_OBJECT
  private slots:
    void a_held_connection_at_the_end_data();
    void a_held_connection_at_the_end();

  private:
    bool child() const { return qEnvironmentVariableIsSet(child_log); }
};

void NotifierExitTest::a_held_connection_at_the_end_data() {
    QTest::addColumn<QString>("held_s");
    QTest::newRow("comes back after the notifier has gone") << "8";
    QTest::newRow("never comes back") << "100000";
}

void NotifierExitTest::a_held_connection_at_the_end() {
    QFETCH(QString, held_s);
    if (child()) {
        // What the program has by its first time-up: the toolkit's own session
        // connection (the proxy's first), then a notification, whose probe
        // passes (the second) and whose connection is held (the third).
        const QString log = qEnvironmentVariable(child_log);
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        Notifier::instance().notify({"Time Up", "Event Time Up", "Tavrin", "logo.ico", "Tavrin Time Up", 10});
        QTRY_VERIFY_WITH_TIMEOUT(lines_in(log) >= 3, 60000);
        return;  // the program ends here, the connection still held
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ChildDaemon daemon;
    ChildDaemon proxy;
    QString error;
    const QByteArray address = start_bus_daemon(daemon, &error);
    if (address.isEmpty())
        TAVRIN_SKIP_MISSING("no session bus daemon (dbus-daemon) could be started: " + error);
    const QString log = dir.filePath("proxy.log");
    if (!start_bus_proxy(proxy, dir.filePath("bus"), address, log, {"late-after", "2", held_s}, &error))
        TAVRIN_SKIP_MISSING("python3 cannot play the bus proxy: " + error);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(child_log, log);
    // Freed memory filled with junk: a late reach into a notifier that has
    // gone crashes instead of reading what it left behind.
    env.insert("MALLOC_PERTURB_", "165");
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir.filePath("bus"));
    // Without the test library's crash handler, which would end a crash with 0.
    const QString row = "a_held_connection_at_the_end:" + QString::fromUtf8(QTest::currentDataTag());
    const CommandResult run =
        run_command(QCoreApplication::applicationFilePath(), {"-nocrashhandler", row}, 180000, env);
    QVERIFY2(run.finished, qPrintable("the program did not end, or crashed:\n" + run.out + run.err));
    QVERIFY2(run.exit_code == 0, qPrintable(run.out + run.err));
    QCOMPARE(lines_in(log), 3);
}

QTEST_GUILESS_MAIN(NotifierExitTest)
#include "test_notifier_exit.moc"
