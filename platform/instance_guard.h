// The single-instance guard: a named marker that one process holds for its
// whole life, and the error code that tells a later process it already exists.
#pragma once

#include <string>

namespace platform {

// The system's error code for "the named object already exists".
constexpr unsigned long error_already_exists = 183;

struct NamedMutex {
    void* handle = nullptr;         // kept, never closed: it goes with the process
    unsigned long last_error = 0;   // read right after creation
    std::string where;              // the marker's file or name, when known
    std::string failure;            // why it could not be made or taken, when known
};

// Creates the named marker, not initially owned, and reads the last error at
// once. last_error is error_already_exists when another process holds it; a
// null handle with any other code means the marker could not be made or taken,
// and the guard then cannot tell whether another instance runs.
NamedMutex create_named_mutex(const std::string& name);

}  // namespace platform
