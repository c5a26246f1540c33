// Under Windows the toolkit has one display platform: its own choice stands.
#include "platform/display_platform.h"

namespace platform {

std::string preferred_display_platform() { return {}; }

}  // namespace platform
