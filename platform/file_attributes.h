// File attributes of the data files in the program folder.
#pragma once

#include <string>

namespace platform {

// The hidden file attribute.
constexpr unsigned long hide_attribute = 2;

// Sets the attributes of `name` (relative to the working folder) to exactly
// `attributes`. Returns false where it failed or the platform has no such
// attributes; callers ignore the result.
bool set_file_attributes(const std::string& name, unsigned long attributes);

}  // namespace platform
