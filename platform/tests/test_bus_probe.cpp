// The bus probe against real sockets: a live bus daemon answers it, over its
// unix socket or over tcp (a relay, or a daemon listening on tcp with either
// of its authentications), and so does one whose listen queue is full for a
// while; a socket that never answers, a bus that stops after the
// authentication or after Hello, a stopped daemon and a missing socket do not.
// The entries of a list are asked in their order, the first that connects
// deciding. A socket's path written with percent escapes is the path they
// stand for.
// labels: real-service
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDir>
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

namespace {

// The address of the socket at `path`, shorter than a socket's path may be.
sockaddr_un unix_address(const QByteArray& path) {
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    std::memcpy(where.sun_path, path.constData(), size_t(path.size()));
    return where;
}

}  // namespace

class TestBusProbe : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void cleanupTestCase();
    void what_answers_data();
    void what_answers();
    void a_full_listen_queue_is_waited_for();

  private:
    QByteArray tcp_daemon(ChildDaemon& daemon, const QString& name, const QByteArray& more);
    QByteArray loopback_socket(bool listening);

    QTemporaryDir dir_;
    ChildDaemon daemon_;
    ChildDaemon stopped_;
    ChildDaemon proxy_;
    ChildDaemon hello_proxy_;
    ChildDaemon tcp_proxy_;
    ChildDaemon tcp_hello_proxy_;
    ChildDaemon cookie_daemon_;
    ChildDaemon anonymous_daemon_;
    ChildDaemon anonymous_hello_proxy_;
    ChildDaemon escaped_proxy_;
    QLocalServer silent_;
    QLocalServer escaped_silent_;
    std::vector<int> sockets_;
    QByteArray address_;
    QByteArray stopped_address_;
    QByteArray tcp_relay_;
    QByteArray tcp_hello_relay_;
    QByteArray cookie_address_;
    QByteArray anonymous_address_;
    QByteArray silent_tcp_;
    QByteArray refused_tcp_;
    QByteArray refused_unix_;
    QByteArray escaped_;  // "unix:path=" and a folder whose name the bus library reads escaped
};

// A bus daemon of its own listening on a tcp port of 127.0.0.1, with the
// configuration's lines `more` (another socket to listen on, the
// authentication: without, every mechanism the daemon knows); its address.
QByteArray TestBusProbe::tcp_daemon(ChildDaemon& daemon, const QString& name, const QByteArray& more) {
    QFile config(dir_.filePath(name + ".conf"));
    if (!config.open(QIODevice::WriteOnly)) return {};
    config.write("<busconfig>\n<type>session</type>\n<listen>tcp:host=127.0.0.1,port=0</listen>\n" + more +
                 "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                 "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>\n</busconfig>\n");
    config.close();
    QString error;
    const QByteArray address = start_bus_daemon(daemon, &error, config.fileName());
    if (address.isEmpty()) qWarning("%s", qPrintable(error));
    return address;
}

// A socket of 127.0.0.1 that listens and never accepts (the system takes each
// connection, nothing answers) or, bound and not listening, refuses every
// connection; its address.
QByteArray TestBusProbe::loopback_socket(bool listening) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {};
    sockets_.push_back(fd);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof where;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&where), length) != 0) return {};
    if (listening && ::listen(fd, 64) != 0) return {};
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&where), &length) != 0) return {};
    return "tcp:host=127.0.0.1,port=" + QByteArray::number(ntohs(where.sin_port));
}

void TestBusProbe::initTestCase() {
    QVERIFY(dir_.isValid());
    // The keyrings of the cookie authentication, of the daemon and of the
    // probe, in a home of the test's own.
    QVERIFY(QDir(dir_.path()).mkdir("home"));
    qputenv("HOME", QFile::encodeName(dir_.filePath("home")));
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
    tcp_relay_ = start_tcp_bus_proxy(tcp_proxy_, dir_.filePath("tcp-relay"), address_,
                                     dir_.filePath("tcp.log"), {"pass"}, &error);
    QVERIFY2(!tcp_relay_.isEmpty(), qPrintable(error));
    tcp_hello_relay_ = start_tcp_bus_proxy(tcp_hello_proxy_, dir_.filePath("tcp-hello"), address_,
                                           dir_.filePath("tcp-hello.log"), {"stall-after-hello"}, &error);
    QVERIFY2(!tcp_hello_relay_.isEmpty(), qPrintable(error));
    cookie_address_ = tcp_daemon(cookie_daemon_, "cookie", {});
    QVERIFY(!cookie_address_.isEmpty());
    // Anonymous only, on its unix socket too, there behind a relay that
    // passes Hello and nothing after it.
    anonymous_address_ = tcp_daemon(anonymous_daemon_, "anonymous",
                                    "<listen>unix:path=" + QFile::encodeName(dir_.filePath("anonymous")) +
                                        "</listen>\n<auth>ANONYMOUS</auth><allow_anonymous/>\n");
    QVERIFY(!anonymous_address_.isEmpty());
    QVERIFY2(start_bus_proxy(anonymous_hello_proxy_, dir_.filePath("anonymous-hello"), anonymous_address_,
                             dir_.filePath("anonymous-hello.log"), {"stall-after-hello"}, &error),
             qPrintable(error));
    // Listening, never accepting: the system takes the connection, nothing answers.
    QVERIFY(silent_.listen(dir_.filePath("silent")));
    silent_tcp_ = loopback_socket(true);
    refused_tcp_ = loopback_socket(false);
    QVERIFY(!silent_tcp_.isEmpty() && !refused_tcp_.isEmpty());
    // A live relay and a silent socket in a folder with a space and a comma
    // in its name, which an address writes as %20 and %2c.
    const QString odd = dir_.filePath("odd folder,name");
    QVERIFY(QDir().mkpath(odd));
    escaped_ = "unix:path=" + QFile::encodeName(dir_.path()) + "/odd%20folder%2cname";
    QVERIFY2(start_bus_proxy(escaped_proxy_, odd + "/live", address_, dir_.filePath("escaped.log"), {"pass"},
                             &error),
             qPrintable(error));
    QVERIFY(escaped_silent_.listen(odd + "/silent"));
    {
        const QDBusConnection bus = QDBusConnection::connectToBus(escaped_ + "/live", "escaped");
        QVERIFY2(bus.isConnected(), "the bus library reads the escaped address otherwise");
    }
    QDBusConnection::disconnectFromBus("escaped");
    // A unix socket bound and never listening: connecting to it is refused.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    QVERIFY(fd >= 0);
    sockets_.push_back(fd);
    const QByteArray name = QFile::encodeName(dir_.filePath("refused"));
    QVERIFY(size_t(name.size()) < sizeof(sockaddr_un::sun_path));
    const sockaddr_un where = unix_address(name);
    QVERIFY(::bind(fd, reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0);
    refused_unix_ = "unix:path=" + name;
}

void TestBusProbe::cleanupTestCase() {
    if (stopped_.running()) ::kill(pid_t(stopped_.process().processId()), SIGCONT);
    for (const int fd : sockets_) ::close(fd);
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
    QTest::newRow("refused") << refused_unix_ << 1500 << false;
    // Over tcp, through a relay to the live daemon and to a daemon of its own.
    const QByteArray relay_port = tcp_relay_.mid(tcp_relay_.indexOf("port="));
    QTest::newRow("tcp relay to a live daemon") << tcp_relay_ << 60000 << true;
    QTest::newRow("tcp relay, by the name localhost") << "tcp:host=localhost," + relay_port << 60000 << true;
    QTest::newRow("tcp daemon, cookie authentication") << cookie_address_ << 60000 << true;
    QTest::newRow("tcp daemon, anonymous authentication") << anonymous_address_ << 60000 << true;
    QTest::newRow("anonymous authentication, Hello, then silent")
        << here + "/anonymous-hello" << 1500 << false;
    QTest::newRow("tcp, accepts, never answers") << silent_tcp_ << 1500 << false;
    QTest::newRow("tcp relay, answers Hello, then silent") << tcp_hello_relay_ << 1500 << false;
    QTest::newRow("tcp, refused") << refused_tcp_ << 1500 << false;
    // A list: what cannot be connected to is passed over, the first entry that connects decides.
    QTest::newRow("missing unix, then live") << here + "/none;" + address_ << 60000 << true;
    QTest::newRow("refused unix, then live") << refused_unix_ + ";" + address_ << 60000 << true;
    QTest::newRow("refused tcp, then live") << refused_tcp_ + ";" + address_ << 60000 << true;
    QTest::newRow("unix entry naming no socket, then live")
        << "unix:tmpdir=/tmp;" + address_ << 60000 << true;
    QTest::newRow("silent tcp, then live") << silent_tcp_ + ";" + address_ << 1500 << false;
    QTest::newRow("silent unix, then live") << here + "/silent;" + address_ << 1500 << false;
    QTest::newRow("path with percent escapes, live") << escaped_ + "/live" << 60000 << true;
    QTest::newRow("path with percent escapes, silent, then live")
        << escaped_ + "/silent;" + address_ << 1500 << false;
    // A transport the probe cannot ask keeps the toolkit off, unless an entry before it decided.
    QTest::newRow("another transport, then live") << "unixexec:path=/bin/cat;" + address_ << 60000 << false;
    QTest::newRow("live, then another transport") << address_ + ";unixexec:path=/bin/cat" << 60000 << true;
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
