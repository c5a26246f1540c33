// The bus probe against real sockets: a live bus daemon answers it, and so
// does one whose listen queue is full for a while; a socket that never
// answers, a bus that stops after the authentication or after Hello, a
// stopped daemon and a missing socket do not.
// labels: real-service
#include <signal.h>
#include <unistd.h>

#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QtTest>
#include <chrono>
#include <future>
#include <vector>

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
    void a_full_listen_queue_is_waited_for();

  private:
    QTemporaryDir dir_;
    ChildDaemon daemon_;
    ChildDaemon stopped_;
    ChildDaemon proxy_;
    ChildDaemon hello_proxy_;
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
    QVERIFY2(start_bus_proxy(hello_proxy_, dir_.filePath("after-hello"), address_, dir_.filePath("hello.log"),
                             {"stall-after-hello"}, &error),
             qPrintable(error));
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
    // Hello's reply comes, the call after it never reaches the bus.
    QTest::newRow("answers Hello, then silent") << here + "/after-hello" << 1500 << false;
    QTest::newRow("stopped daemon") << stopped_address_ << 1500 << false;
    QTest::newRow("no socket") << here + "/none" << 1500 << false;
    QTest::newRow("no unix socket to ask") << QByteArray("tcp:host=localhost,port=1") << 1500 << true;
}

void TestBusProbe::what_answers() {
    QFETCH(QByteArray, address);
    QFETCH(int, timeout_ms);
    QFETCH(bool, answers);
    QCOMPARE(platform::bus_answers(address, timeout_ms), answers);
}

// A bus that is busy (its listen queue full: connect() says EAGAIN) is not a
// silent one: the probe asks again until the bus takes it.
void TestBusProbe::a_full_listen_queue_is_waited_for() {
    const QString socket_path = dir_.filePath("busy");
    const QString open = dir_.filePath("busy-open");
    ChildDaemon busy;
    QString error;
    QVERIFY2(
        start_bus_proxy(busy, socket_path, address_, dir_.filePath("busy.log"), {"busy-until", open}, &error),
        qPrintable(error));
    // Connections the relay does not accept yet, until its queue is full.
    std::vector<int> waiting;
    QVERIFY2(fill_listen_queue(socket_path, &waiting, &error), qPrintable(error));
    const QByteArray name = QFile::encodeName(socket_path);

    std::future<bool> probe =
        std::async(std::launch::async, [&] { return platform::bus_answers("unix:path=" + name, 120000); });
    // A probe that takes the full queue for a silent bus has given up by now.
    const bool gave_up = probe.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
    QFile(open).open(QIODevice::WriteOnly);  // the relay accepts from now on
    QVERIFY2(!gave_up, "the probe gave up at once on a full listen queue");
    QVERIFY2(probe.get(), "the probe found the bus silent once it accepted");
    for (const int fd : waiting) ::close(fd);
}

QTEST_GUILESS_MAIN(TestBusProbe)
#include "test_bus_probe.moc"
