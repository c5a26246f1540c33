// The single-instance guard on Windows: a named mutex and the error code that
// says it exists already.
#include "platform/instance_guard.h"
#include "platform/win/win32_calls.h"

namespace platform {

// The mutex acts within the logon session, whatever folder the data is in.
NamedMutex create_named_mutex(const std::string& name, const std::filesystem::path& /*data_folder*/) {
    const win32::MutexCreation created = win32::create_mutex(win32::wide_from_utf8(name));
    NamedMutex result;
    result.handle = created.handle;
    result.last_error = created.last_error;
    return result;
}

}  // namespace platform
