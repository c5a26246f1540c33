// The staged file on Linux: a private temporary file, flushed, then renamed
// into place, and the folder flushed after.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/staged_file.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

std::string reason(int error) { return std::generic_category().message(error); }

}  // namespace

namespace system_side {

std::ptrdiff_t write_some(FileHandle file, const void* data, std::size_t size, std::error_code& error) {
    const ssize_t written = ::write(static_cast<int>(file), data, size);
    if (written < 0) error = std::error_code(errno, std::generic_category());
    return written;
}

std::string reason(const std::error_code& error) { return error.message(); }

std::string disk_full() { return std::generic_category().message(ENOSPC); }

}  // namespace system_side

std::string create_beside(const fs::path& target, FileHandle& file, fs::path& made) {
    std::string name = target.string() + ".part.XXXXXX";
    const int fd = ::mkstemp(name.data());  // mode 0600 less the umask
    if (fd < 0) return reason(errno);
    // The database is made from this file: its owner reads and writes it,
    // nobody else, whatever the umask took away.
    if (::fchmod(fd, 0600) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(name.c_str());
        return reason(error);
    }
    file = fd;
    made = name;
    return {};
}

std::string flush_file(FileHandle file) {
    return ::fsync(static_cast<int>(file)) == 0 ? std::string() : reason(errno);
}

std::string close_file(FileHandle& file) {
    // close() reports the error of a delayed write.
    const int rc = ::close(static_cast<int>(file));
    file = no_file;
    return rc == 0 ? std::string() : reason(errno);
}

std::string move_into_place(const fs::path& from, const fs::path& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? std::string() : reason(errno);
}

std::string remove_file(const fs::path& name) {
    return ::unlink(name.c_str()) == 0 ? std::string() : reason(errno);
}

std::string flush_folder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return reason(errno);
    // Some file systems cannot flush a folder and say so with EINVAL: there
    // the move is as lasting as that file system makes it.
    std::string problem = ::fsync(fd) == 0 || errno == EINVAL ? std::string() : reason(errno);
    ::close(fd);
    return problem;
}

std::string folder_refusal(const fs::path& folder) {
    if (::access(folder.c_str(), W_OK) == 0) return {};
    return reason(errno);
}

std::string file_refusal(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return reason(errno);
    ::close(fd);
    return {};
}

}  // namespace platform
