// The toolkit's session bus on Linux: probed once at start-up, kept away from
// the toolkit only when it does not answer.
#include <QByteArray>
#include <QDBusConnection>

#include "platform/bus_probe.h"
#include "platform/session_bus.h"

namespace platform {

namespace {

const char* const variable = "DBUS_SESSION_BUS_ADDRESS";

}  // namespace

ToolkitSessionBus::ToolkitSessionBus() {
    const QByteArray address = session_bus_address();
    // No bus at all: nothing to wait on, the toolkit finds none by itself.
    if (address.isEmpty() || bus_answers(address, toolkit_bus_probe_ms)) return;
    kept_off_ = true;
    was_set_ = qEnvironmentVariableIsSet(variable);
    address_ = qgetenv(variable);
    // A path below a file: connecting fails at once.
    qputenv(variable, "unix:path=/dev/null/no-session-bus");
}

void ToolkitSessionBus::settle() {
    if (!kept_off_) return;
    // The toolkit makes its default connection once and keeps it, failed or
    // not: made now, while the address points nowhere, it stays unconnected.
    QDBusConnection::sessionBus();
    if (was_set_)
        qputenv(variable, address_);
    else
        qunsetenv(variable);
}

}  // namespace platform
