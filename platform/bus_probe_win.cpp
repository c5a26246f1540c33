// Windows has no session bus: nothing to find and nothing to ask.
#include "platform/bus_probe.h"

namespace platform {

QByteArray session_bus_address() { return {}; }

bool bus_answers(const QByteArray&, int) { return false; }

}  // namespace platform
