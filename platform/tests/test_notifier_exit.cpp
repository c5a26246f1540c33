// The end of the application object while a notification's connection
// stalls, during the authentication or after it, on a real bus daemon behind
// a relay: the connection is not this process's own, and at the end the
// process that holds it is gone (killed and reaped) before the application
// object has finished going.
// labels: real-service
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <optional>

#include "platform/notifier.h"
#include "platform/testing/bus_daemon.h"
#include "platform/testing/child_process.h"
#include "platform/testing/required_service.h"

namespace {

const char* const child_log = "TAVRIN_NOTIFIER_EXIT_CHILD";

// The client process of the first connection that the relay's log `path`
// says has stalled, once it has.
std::optional<qint64> stalled_client(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QString log = QString::fromUtf8(file.readAll());
    const QRegularExpressionMatch held =
        QRegularExpression("^held (\\d+)$", QRegularExpression::MultilineOption).match(log);
    if (!held.hasMatch()) return std::nullopt;
    const QRegularExpressionMatch accepted =
        QRegularExpression("^accepted " + held.captured(1) + " (\\d+) ", QRegularExpression::MultilineOption)
            .match(log);
    if (!accepted.hasMatch()) return std::nullopt;
    return accepted.captured(1).toLongLong();
}

// The child: an application object that sends a notification, waits until
// its connection stalls and goes; then the stalled client must be gone. Its
// exit status says what it found: 0 gone, 3 never stalled, 4 the connection
// was this process's own, 5 still there.
int child(int argc, char** argv, const QString& log) {
    qint64 client = 0;
    {
        QCoreApplication application(argc, argv);
        Notifier::instance().notify({"Time Up", "Event Time Up", "Tavrin", "logo.ico", "Tavrin Time Up", 10});
        if (!QTest::qWaitFor([&] { return stalled_client(log).has_value(); }, 60000)) return 3;
        client = *stalled_client(log);
        if (client == ::getpid()) return 4;
    }
    // Reaped: no process of that number, not even one that has ended.
    if (::kill(pid_t(client), 0) == 0 || errno != ESRCH) return 5;
    return 0;
}

}  // namespace

class NotifierExitTest : public QObject {
    Q_OBJECT
  private slots:
    void a_stalled_connection_at_the_end_data();
    void a_stalled_connection_at_the_end();
};

void NotifierExitTest::a_stalled_connection_at_the_end_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("after the authentication") << "after-auth";
    QTest::newRow("during the authentication") << "during-auth";
}

void NotifierExitTest::a_stalled_connection_at_the_end() {
    QFETCH(QString, how);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ChildDaemon daemon;
    ChildDaemon proxy;
    QString error;
    const QByteArray address = start_bus_daemon(daemon, &error);
    if (address.isEmpty())
        TAVRIN_SKIP_MISSING("no session bus daemon (dbus-daemon) could be started: " + error);
    // Every connection stalls: the file that starts the stalling is there.
    const QString stall = dir.filePath("stall");
    QVERIFY(QFile(stall).open(QIODevice::WriteOnly));
    const QString log = dir.filePath("proxy.log");
    if (!start_bus_proxy(proxy, dir.filePath("bus"), address, log, {"stall-when", stall, how, "0"}, &error))
        TAVRIN_SKIP_MISSING("python3 cannot play the bus proxy: " + error);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(child_log, log);
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir.filePath("bus"));
    const CommandResult run = run_command(QCoreApplication::applicationFilePath(), {}, 120000, env);
    QVERIFY2(run.finished, qPrintable("the child did not end:\n" + run.out + run.err));
    const char* const found[] = {"the stalled connection's process is gone",
                                 "",
                                 "",
                                 "no connection stalled",
                                 "the connection was the program's own",
                                 "the stalled connection's process was still there after the end"};
    QVERIFY2(run.exit_code == 0,
             qPrintable(QString("exit status %1: %2\n")
                            .arg(run.exit_code)
                            .arg(run.exit_code >= 0 && run.exit_code < 6 ? found[run.exit_code]
                                                                         : "the child failed") +
                        run.out + run.err));
}

int main(int argc, char** argv) {
    const QString log = qEnvironmentVariable(child_log);
    if (!log.isEmpty()) return child(argc, argv, log);
    QCoreApplication application(argc, argv);
    NotifierExitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_notifier_exit.moc"
