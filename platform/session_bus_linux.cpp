#include <QByteArray>
#include <QDBusConnection>

#include "platform/session_bus.h"

namespace platform {

void keep_toolkit_off_session_bus() {
    const char* const variable = "DBUS_SESSION_BUS_ADDRESS";
    const bool was_set = qEnvironmentVariableIsSet(variable);
    const QByteArray address = qgetenv(variable);
    // A path below a file: connecting fails at once. The toolkit makes its
    // default connection once and keeps it, failed or not.
    qputenv(variable, "unix:path=/dev/null/no-session-bus");
    QDBusConnection::sessionBus();
    // Child processes (the browser) and the notifications get the real bus.
    if (was_set)
        qputenv(variable, address);
    else
        qunsetenv(variable);
}

}  // namespace platform
