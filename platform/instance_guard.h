// The single-instance guard: a named marker that one process holds for its
// whole life, and the error code that tells a later process it already exists.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

// The system's error code for "the named object already exists".
constexpr unsigned long error_already_exists = 183;

struct NamedMutex {
    void* handle = nullptr;        // kept, never closed: it goes with the process
    unsigned long last_error = 0;  // read right after creation
    std::string where;             // the marker's file or name, when known
    std::string failure;           // why it could not be made or taken, when known
};

// Creates the named marker, not initially owned, and reads the last error at
// once. last_error is error_already_exists when another process holds it; a
// null handle with any other code means the marker could not be made or taken,
// and the guard then cannot tell whether another instance runs.
// `data_folder` is the folder of the data the marker protects. On Linux the
// marker is a lock file in that folder, which is made (for its owner alone)
// when missing, so that every process that would open the data meets the same
// lock; an empty path means there is no such folder, and no lock. On Windows
// the marker is the named mutex of the logon session and the folder is not used.
NamedMutex create_named_mutex(const std::string& name, const std::filesystem::path& data_folder);

}  // namespace platform
