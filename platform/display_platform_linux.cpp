// Under Linux the toolkit takes Wayland first in a Wayland session, where the
// compositor alone places windows; the program asks for X wherever X is there.
#include <cstdlib>

#include "platform/display_platform.h"

namespace platform {

namespace {

bool is_set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

std::string preferred_display_platform() {
    // An empty QT_QPA_PLATFORM is no choice, for the toolkit as here.
    if (is_set("QT_QPA_PLATFORM") || !is_set("DISPLAY")) return {};
    return "xcb;wayland";
}

}  // namespace platform
