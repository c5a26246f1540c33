// Starting the bus daemon and the misbehaving proxy that the bus tests use.
#include "platform/testing/bus_daemon.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

QByteArray start_bus_daemon(ChildDaemon& daemon, QString* error) {
    if (!daemon.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address=1"}, error))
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
    const QDeadlineTimer deadline(30000);
    while (!QFileInfo(socket_path).exists() && proxy.running() && !deadline.hasExpired()) QThread::msleep(20);
    if (QFileInfo(socket_path).exists()) return true;
    *error =
        "the bus proxy made no socket: " + QString::fromLocal8Bit(proxy.process().readAllStandardError());
    return false;
}
