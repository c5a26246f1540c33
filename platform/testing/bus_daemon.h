// A bus daemon of the test's own and sockets in front of it that misbehave,
// for tests of what the program does on a real session bus.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/testing/child_process.h"

// Starts a session bus daemon in `daemon`; its address, or empty with the
// reason in `error` when none could be started.
QByteArray start_bus_daemon(ChildDaemon& daemon, QString* error);

// Starts platform/testing/bus_proxy.py in `proxy`: a socket at `socket_path`
// in front of the bus at `upstream` that misbehaves as `how` says (the
// script's mode and its arguments) and adds a line to `log` for each
// connection. False, with the reason in `error`, when it could not start.
bool start_bus_proxy(ChildDaemon& proxy, const QString& socket_path, const QByteArray& upstream,
                     const QString& log, const QStringList& how, QString* error);
