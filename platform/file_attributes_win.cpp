// File attributes on Windows: through the system's file attribute call.
#include "platform/file_attributes.h"
#include "platform/win/win32_calls.h"

namespace platform {

bool set_file_attributes(const std::string& name, unsigned long attributes) {
    return win32::set_file_attributes(win32::wide_from_utf8(name), attributes);
}

}  // namespace platform
