// Whether a D-Bus bus answers at all, asked without the bus library, whose
// connecting waits without limit on a bus that accepts and never answers.
#pragma once

#include <QByteArray>

namespace platform {

// The session bus's address: DBUS_SESSION_BUS_ADDRESS, else the bus socket of
// the runtime folder when there is one; empty when there is no bus (always on
// Windows, which has no session bus).
QByteArray session_bus_address();

// Opens the first unix socket of `address` (a D-Bus address list) and goes
// through what every client's connecting asks of the bus: authentication,
// Hello and one method call of the bus itself (GetNameOwner). True once both
// calls have their replies within `timeout_ms`; false when the bus cannot be
// reached, hangs up, stays silent or stops answering on the way. A bus whose
// listen queue is full is asked again until the time is up. A bus that
// refuses the authentication answers too (a client's connecting then ends at
// once), and so does an address without a unix socket, which cannot be asked
// this way.
bool bus_answers(const QByteArray& address, int timeout_ms);

}  // namespace platform
