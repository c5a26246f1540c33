// Windows has no session bus: nothing to probe, nothing to keep away.
#include "platform/session_bus.h"

namespace platform {

ToolkitSessionBus::ToolkitSessionBus() = default;

void ToolkitSessionBus::settle() {}

}  // namespace platform
