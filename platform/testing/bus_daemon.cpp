// Starting the bus daemon and the misbehaving proxy that the bus tests use.
#include "platform/testing/bus_daemon.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

QByteArray start_bus_daemon(ChildDaemon& daemon, QString* error, const QString& config) {
    const QString configuration = config.isEmpty() ? "--session" : "--config-file=" + config;
    if (!daemon.start("dbus-daemon", {configuration, "--nofork", "--nopidfile", "--print-address=1"}, error))
        return {};
    QProcess& process = daemon.process();
    while (!process.canReadLine() && process.waitForReadyRead(10000)) {
    }
    const QByteArray address = process.readLine().trimmed();
    if (address.isEmpty())
        *error = "the session bus daemon gave no address: " +
                 QString::fromLocal8Bit(process.readAllStandardError());
    return address;
}

bool start_bus_proxy(ChildDaemon& proxy, const QString& socket_path, const QByteArray& upstream,
                     const QString& log, const QStringList& how, QString* error) {
    const QString script = qEnvironmentVariable("TAVRIN_SOURCE_DIR") + "/platform/testing/bus_proxy.py";
    if (!proxy.start("python3", QStringList{script, socket_path, QString::fromUtf8(upstream), log} + how,
                     error))
        return false;
    // A tcp relay makes the file of its address.
    const QString made = socket_path.startsWith("tcp:") ? socket_path.mid(4) : socket_path;
    const QDeadlineTimer deadline(30000);
    while (!QFileInfo(made).exists() && proxy.running() && !deadline.hasExpired()) QThread::msleep(20);
    if (QFileInfo(made).exists()) return true;
    *error =
        "the bus proxy made no socket: " + QString::fromLocal8Bit(proxy.process().readAllStandardError());
    return false;
}

QByteArray start_tcp_bus_proxy(ChildDaemon& proxy, const QString& address_file, const QByteArray& upstream,
                               const QString& log, const QStringList& how, QString* error) {
    if (!start_bus_proxy(proxy, "tcp:" + address_file, upstream, log, how, error)) return {};
    QFile file(address_file);
    if (file.open(QIODevice::ReadOnly)) return file.readAll().trimmed();
    *error = "the bus proxy's address cannot be read: " + file.errorString();
    return {};
}
