// A bus daemon of the test's own and sockets in front of it that misbehave,
// for tests of what the program does on a real session bus.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/testing/child_process.h"

// Starts a session bus daemon in `daemon`, of the system's session
// configuration or of the configuration file `config`; its address, or empty
// with the reason in `error` when none could be started.
QByteArray start_bus_daemon(ChildDaemon& daemon, QString* error, const QString& config = {});

// Starts platform/testing/bus_proxy.py in `proxy`: a socket at `socket_path`
// in front of the bus at `upstream` that misbehaves as `how` says (the
// script's mode and its arguments) and adds a line to `log` for each
// connection. False, with the reason in `error`, when it could not start.
bool start_bus_proxy(ChildDaemon& proxy, const QString& socket_path, const QByteArray& upstream,
                     const QString& log, const QStringList& how, QString* error);

// The same relay on a tcp port of 127.0.0.1 that the system chooses, its
// address written to `address_file`: the address, or empty with the reason in
// `error`.
QByteArray start_tcp_bus_proxy(ChildDaemon& proxy, const QString& address_file, const QByteArray& upstream,
                               const QString& log, const QStringList& how, QString* error);

// Connects to the unix socket at `socket_path`, one whose server accepts
// nothing (the proxy's busy-until), until its listen queue is full, so that a
// client's connect() finds it full; the connections that fill it go into
// `filling`, for the caller to close. False, with the reason in `error`, when
// the queue did not fill.
bool fill_listen_queue(const QString& socket_path, std::vector<int>* filling, QString* error);
