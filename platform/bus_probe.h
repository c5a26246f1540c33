// Whether a D-Bus bus answers at all, asked without the bus library, whose
// connecting waits without limit on a bus that accepts and never answers.
#pragma once

#include <QByteArray>

namespace platform {

// The session bus's address: DBUS_SESSION_BUS_ADDRESS, else the bus socket of
// the runtime folder when there is one; empty when there is no bus.
QByteArray session_bus_address();

// Opens the first unix socket of `address` (a D-Bus address list) and starts
// to authenticate: true once the bus answers anything within `timeout_ms`,
// false when it cannot be reached, hangs up or stays silent, or when
// `abort_fd` becomes readable first. An address without a unix socket cannot
// be asked this way and counts as answering.
bool bus_answers(const QByteArray& address, int timeout_ms, int abort_fd);

}  // namespace platform
