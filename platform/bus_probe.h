// Whether a D-Bus bus answers at all, asked without the bus library, whose
// connecting waits without limit on a bus that accepts and never answers.
#pragma once

#include <QByteArray>

namespace platform {

// The session bus's address: DBUS_SESSION_BUS_ADDRESS, else the bus socket of
// the runtime folder when there is one; empty when there is no bus (always on
// Windows, which has no session bus).
QByteArray session_bus_address();

// Asks the bus of `address` (a D-Bus address list) as the bus library's client
// connects to it: the entries in the list's order, each one that cannot be
// connected to (no socket there, refused, no address of its host that takes
// the connection, an entry naming no socket or port) passed over, and the
// first that connects deciding. Unix entries (path or abstract) and tcp entries
// (host, port, family) are asked; an entry of another transport reached first
// counts as a bus that does not answer, as the client may connect to it and
// wait there. A tcp host written as a number needs no lookup; a name is looked
// up within the time too. On the socket that connects, the probe goes through
// what every client's connecting asks of the bus: the authentication (EXTERNAL,
// then the mechanisms that the bus offers and the client knows, cookie and
// anonymous, in the bus's order), Hello and one method call of the bus itself
// (GetNameOwner). True once both calls have their replies within `timeout_ms`;
// false when nothing connects or the time runs out first, or the bus hangs up,
// stays silent or stops answering on the way. A bus whose listen queue is full
// is asked again until the time is up. A bus that refuses every mechanism
// answers too (a client's connecting then ends at once).
bool bus_answers(const QByteArray& address, int timeout_ms);

}  // namespace platform
