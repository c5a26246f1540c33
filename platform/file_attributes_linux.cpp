// File attributes on Linux: there is no hidden attribute, so nothing is set.
#include "platform/file_attributes.h"

namespace platform {

// Linux file systems have no hidden attribute; a leading dot is a name, and the
// program's data files keep their names.
bool set_file_attributes(const std::string&, unsigned long) { return false; }

}  // namespace platform
