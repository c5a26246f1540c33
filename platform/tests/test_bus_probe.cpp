// The bus probe against real sockets: a live bus daemon answers it; a socket
// that never answers, a bus that stops after the authentication, a stopped
// daemon and a missing socket do not, and an abort ends a probe that waits.
// labels: real-service
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QLocalServer>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/bus_probe.h"
#include "platform/testing/bus_daemon.h"
#include "platform/testing/required_service.h"

class TestBusProbe : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void cleanupTestCase();
    void what_answers_data();
    void what_answers();
    void an_abort_ends_the_wait();

  private:
    QTemporaryDir dir_;
    ChildDaemon daemon_;
    ChildDaemon stopped_;
    ChildDaemon proxy_;
    QLocalServer silent_;
    QByteArray address_;
    QByteArray stopped_address_;
};

void TestBusProbe::initTestCase() {
    QVERIFY(dir_.isValid());
    QString error;
    address_ = start_bus_daemon(daemon_, &error);
    if (address_.isEmpty())
        TAVRIN_SKIP_MISSING("no session bus daemon (dbus-daemon) could be started: " + error);
    stopped_address_ = start_bus_daemon(stopped_, &error);
    QVERIFY2(!stopped_address_.isEmpty(), qPrintable(error));
    ::kill(pid_t(stopped_.process().processId()), SIGSTOP);
    if (!start_bus_proxy(proxy_, dir_.filePath("after-auth"), address_, dir_.filePath("proxy.log"),
                         {"stall-after-auth"}, &error))
        TAVRIN_SKIP_MISSING("python3 cannot play the bus proxy: " + error);
    // Listening, never accepting: the system takes the connection, nothing answers.
    QVERIFY(silent_.listen(dir_.filePath("silent")));
}

void TestBusProbe::cleanupTestCase() {
    if (stopped_.running()) ::kill(pid_t(stopped_.process().processId()), SIGCONT);
}

void TestBusProbe::what_answers_data() {
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<int>("timeout_ms");
    QTest::addColumn<bool>("answers");
    // A live bus has a generous time; for the others the time only bounds the wait.
    const QByteArray here = "unix:path=" + QFile::encodeName(dir_.path());
    QTest::newRow("live daemon") << address_ << 60000 << true;
    QTest::newRow("live daemon, first of a list") << address_ + ";unix:path=/nonexistent" << 60000 << true;
    QTest::newRow("accepts, never answers") << here + "/silent" << 1500 << false;
    QTest::newRow("authenticates, then silent") << here + "/after-auth" << 1500 << false;
    QTest::newRow("stopped daemon") << stopped_address_ << 1500 << false;
    QTest::newRow("no socket") << here + "/none" << 1500 << false;
    QTest::newRow("no unix socket to ask") << QByteArray("tcp:host=localhost,port=1") << 1500 << true;
}

void TestBusProbe::what_answers() {
    QFETCH(QByteArray, address);
    QFETCH(int, timeout_ms);
    QFETCH(bool, answers);
    QCOMPARE(platform::bus_answers(address, timeout_ms, -1), answers);
}

// Without the abort this probe would wait ten minutes: CTest's limit ends it red.
void TestBusProbe::an_abort_ends_the_wait() {
    int abort_pipe[2];
    QCOMPARE(::pipe2(abort_pipe, O_CLOEXEC), 0);
    QCOMPARE(::write(abort_pipe[1], "x", 1), ssize_t(1));
    QVERIFY(!platform::bus_answers("unix:path=" + QFile::encodeName(dir_.filePath("silent")), 600000,
                                   abort_pipe[0]));
    ::close(abort_pipe[0]);
    ::close(abort_pipe[1]);
}

QTEST_GUILESS_MAIN(TestBusProbe)
#include "test_bus_probe.moc"
