#include "platform/session_bus.h"

namespace platform {

// Windows has no session bus.
void keep_toolkit_off_session_bus() {}

}  // namespace platform
