// The single-instance guard on Linux: a lock on a file beside the database,
// held for the process's life.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "platform/data_root.h"
#include "platform/instance_guard.h"

namespace platform {

namespace {

NamedMutex refused(NamedMutex result, int error, std::string failure) {
    result.last_error = static_cast<unsigned long>(error);
    result.failure = std::move(failure);
    return result;
}

std::string reason(int error) {
    // A symbolic link at the lock's path is never followed: O_NOFOLLOW ends the open.
    if (error == ELOOP) return "it is a symbolic link, which the program does not follow";
    return std::generic_category().message(error);
}

}  // namespace

NamedMutex create_named_mutex(const std::string& name, const std::filesystem::path& data_folder) {
    NamedMutex result;
    // Beside the data it protects, whatever the session's runtime folder:
    // two processes that would open the same database meet the same lock.
    if (data_folder.empty()) return refused(result, ENOENT, no_data_root);
    const std::filesystem::path path = data_folder / (name + ".lock");
    result.where = path.string();
    if (std::string problem = make_private_folders(data_folder); !problem.empty())
        return refused(result, EACCES, "its folder cannot be made: " + problem);
    // O_CLOEXEC: programs this process starts (a browser) must not inherit the
    // lock. O_NONBLOCK: a FIFO put at the path cannot hold the start-up. The
    // file is never truncated or re-moded: it holds nothing but the lock.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) {
        const int error = errno;
        return refused(result, error, reason(error));
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        ::close(fd);
        return refused(result, error, reason(error));
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        return refused(result, EINVAL, "it is not a regular file");
    }
    // The kernel drops the lock when the process ends, however it ends.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            result.last_error = error_already_exists;
            return result;
        }
        return refused(result, error, reason(error));
    }
    result.handle = reinterpret_cast<void*>(static_cast<intptr_t>(fd) + 1);  // non-null while held
    return result;
}

}  // namespace platform
