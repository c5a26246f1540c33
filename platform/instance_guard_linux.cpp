#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/data_root.h"
#include "platform/instance_guard.h"

namespace platform {

namespace {

// The lock lives in the user's runtime folder; without one, in the per-user
// data root. Never in a shared, world-writable folder.
std::optional<std::filesystem::path> lock_folder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && std::filesystem::path(runtime).is_absolute()) return std::filesystem::path(runtime);
    auto root = user_data_root();
    if (!root) return std::nullopt;
    std::error_code ignored;
    std::filesystem::create_directories(*root, ignored);
    return root;
}

}  // namespace

NamedMutex create_named_mutex(const std::string& name) {
    NamedMutex result;
    auto folder = lock_folder();
    if (!folder) {
        result.last_error = ENOENT;
        return result;
    }
    const std::filesystem::path path = *folder / (name + ".lock");
    // O_CLOEXEC: programs this process starts (a browser) must not inherit the lock.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        result.last_error = static_cast<unsigned long>(errno);
        return result;
    }
    // The kernel drops the lock when the process ends, however it ends.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        result.last_error = (errno == EWOULDBLOCK) ? error_already_exists : static_cast<unsigned long>(errno);
        ::close(fd);
        return result;
    }
    result.handle = reinterpret_cast<void*>(static_cast<intptr_t>(fd) + 1);  // non-null while held
    return result;
}

}  // namespace platform
