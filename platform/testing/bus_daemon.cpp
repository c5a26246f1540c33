// Starting the bus daemon and the misbehaving proxy that the bus tests use.
#include "platform/testing/bus_daemon.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cerrno>
#include <cstring>

// An empty config starts a session bus; --print-address=1 has the daemon print its address on
// standard output, one line.
QByteArray start_bus_daemon(ChildDaemon& daemon, QString* error, const QString& config) {
    const QString configuration = config.isEmpty() ? "--session" : "--config-file=" + config;
    if (!daemon.start("dbus-daemon", {configuration, "--nofork", "--nopidfile", "--print-address=1"}, error))
        return {};
    QProcess& process = daemon.process();
    // Each wait lasts up to 10 seconds; the loop ends once a whole line is ready or a wait times
    // out or fails.
    while (!process.canReadLine() && process.waitForReadyRead(10000)) {
    }
    const QByteArray address = process.readLine().trimmed();
    // No line means no address; the daemon's standard error goes into the message, and error must
    // not be null.
    if (address.isEmpty())
        *error = "the session bus daemon gave no address: " +
                 QString::fromLocal8Bit(process.readAllStandardError());
    return address;
}

bool start_bus_proxy(ChildDaemon& proxy, const QString& socket_path, const QByteArray& upstream,
                     const QString& log, const QStringList& how, QString* error) {
    // The script comes from the source folder named in the environment; its arguments are the
    // socket path, the upstream address, the log, then the extra ones in `how`.
    const QString script = qEnvironmentVariable("TAVRIN_SOURCE_DIR") + "/platform/testing/bus_proxy.py";
    if (!proxy.start("python3", QStringList{script, socket_path, QString::fromUtf8(upstream), log} + how,
                     error))
        return false;
    // A tcp relay makes the file of its address.
    const QString made = socket_path.startsWith("tcp:") ? socket_path.mid(4) : socket_path;
    // Polls every 20 ms for up to 30 seconds, stopping early if the proxy exits; the check after
    // the loop counts a file made at the very end.
    const QDeadlineTimer deadline(30000);
    while (!QFileInfo(made).exists() && proxy.running() && !deadline.hasExpired()) QThread::msleep(20);
    if (QFileInfo(made).exists()) return true;
    *error =
        "the bus proxy made no socket: " + QString::fromLocal8Bit(proxy.process().readAllStandardError());
    return false;
}

// The "tcp:" prefix makes the proxy relay over tcp and write its address into `address_file`,
// whose trimmed text is returned.
QByteArray start_tcp_bus_proxy(ChildDaemon& proxy, const QString& address_file, const QByteArray& upstream,
                               const QString& log, const QStringList& how, QString* error) {
    if (!start_bus_proxy(proxy, "tcp:" + address_file, upstream, log, how, error)) return {};
    QFile file(address_file);
    if (file.open(QIODevice::ReadOnly)) return file.readAll().trimmed();
    *error = "the bus proxy's address cannot be read: " + file.errorString();
    return {};
}

// Fills the socket's listen queue with non-blocking connects until one is refused with EAGAIN; the
// connected descriptors stay open in *filling, up to 64 in all, and the caller must close them.
bool fill_listen_queue(const QString& socket_path, std::vector<int>* filling, QString* error) {
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(socket_path);
    // The path needs one byte left for its closing null; `where` starts zeroed, so the copy leaves
    // it terminated.
    if (size_t(name.size()) >= sizeof where.sun_path) {
        *error = "the socket's path is too long: " + socket_path;
        return false;
    }
    std::memcpy(where.sun_path, name.constData(), size_t(name.size()));
    while (filling->size() < 64) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) break;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0) {
            filling->push_back(fd);
            continue;
        }
        const int failure = errno;
        ::close(fd);
        // EAGAIN on a non-blocking connect to a Unix socket means the queue is full: the state
        // wanted, so it returns true.
        if (failure == EAGAIN) return true;
        *error = "connect() to " + socket_path + ": " + QString::fromLocal8Bit(std::strerror(failure));
        return false;
    }
    *error = "the listen queue of " + socket_path + " never filled";
    return false;
}
