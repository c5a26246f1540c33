#include "tavrin_db/template_copy.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "tavrin_db/tavrin_db.h"

namespace fs = std::filesystem;

namespace tavrin_db {

namespace {

CopyWrite copy_write = nullptr;

std::string reason(int error) { return std::generic_category().message(error); }

// A file descriptor that closes itself; close() reports the error of a
// delayed write, so the copy closes explicitly and checks it.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int close() {
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc;
    }

  private:
    int fd_;
};

// Removes the temporary copy unless it was renamed into place.
class TemporaryFile {
  public:
    explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
    ~TemporaryFile() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::string& path() const { return path_; }
    void release() { path_.clear(); }

  private:
    std::string path_;
};

void write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = copy_write ? copy_write(fd, data, size) : ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category());
        }
        if (written == 0) throw std::system_error(ENOSPC, std::generic_category());
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

// Opens the copy as SQLite would use it and counts its settings rows; the
// text of what is wrong, or empty when the copy is usable.
std::string check_database(const std::string& path) {
    sqlite3* conn = nullptr;
    std::string problem;
    if (sqlite3_open_v2(path.c_str(), &conn, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        problem = conn ? sqlite3_errmsg(conn) : "out of memory";
    } else {
        sqlite3_stmt* count = nullptr;
        if (sqlite3_prepare_v2(conn, "SELECT count(*) FROM settings", -1, &count, nullptr) != SQLITE_OK ||
            sqlite3_step(count) != SQLITE_ROW) {
            problem = sqlite3_errmsg(conn);
        } else if (sqlite3_column_int(count, 0) < template_settings_rows) {
            problem = "the copy holds " + std::to_string(sqlite3_column_int(count, 0)) +
                      " settings rows; the program needs " + std::to_string(template_settings_rows);
        }
        sqlite3_finalize(count);
    }
    sqlite3_close(conn);
    return problem;
}

void sync_folder(const fs::path& folder) {
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0 || ::fsync(fd.get()) != 0) throw std::system_error(errno, std::generic_category());
}

}  // namespace

void set_copy_write(CopyWrite write) { copy_write = write; }

void copy_template(const fs::path& source, const fs::path& target) {
    std::error_code error;
    std::string named = fs::absolute(source, error).string();  // the program folder, not just the name
    if (named.empty()) named = source.string();
    if (!fs::is_regular_file(source, error))
        throw StoreError("The template database \"" + named + "\" is missing from the program folder");
    Descriptor input(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat source_status {};
    if (input.get() < 0 || ::fstat(input.get(), &source_status) != 0)
        throw StoreError("Cannot read the template database \"" + named + "\": " + reason(errno));

    const fs::path folder = target.parent_path();
    const auto failed = [&folder](const std::string& cause) {
        return StoreError("Cannot copy the template database into the folder \"" + folder.string() +
                          "\": " + cause);
    };
    std::string name = target.string() + ".part.XXXXXX";
    Descriptor output(::mkstemp(name.data()));  // mode 0600: the owner reads and writes it
    if (output.get() < 0) throw failed(reason(errno));
    TemporaryFile copy(name);
    try {
        std::vector<char> buffer(1 << 16);
        for (;;) {
            const ssize_t got = ::read(input.get(), buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) throw failed("reading the template: " + reason(errno));
            if (got == 0) break;
            write_all(output.get(), buffer.data(), static_cast<std::size_t>(got));
        }
        if (::fsync(output.get()) != 0 || output.close() != 0)
            throw std::system_error(errno, std::generic_category());
    } catch (const std::system_error& failure) {
        throw failed(reason(failure.code().value()));
    }

    struct stat copy_status {};
    if (::stat(copy.path().c_str(), &copy_status) != 0) throw failed(reason(errno));
    if (copy_status.st_size != source_status.st_size)
        throw failed("the copy holds " + std::to_string(copy_status.st_size) + " of the template's " +
                     std::to_string(source_status.st_size) + " bytes");
    if (const std::string problem = check_database(copy.path()); !problem.empty()) throw failed(problem);

    if (::rename(copy.path().c_str(), target.c_str()) != 0) throw failed(reason(errno));
    copy.release();
    try {
        sync_folder(folder);
    } catch (const std::system_error& failure) {
        // The rename may not last: take the copy away rather than leave a
        // database whose presence the disk does not promise.
        ::unlink(target.c_str());
        throw failed("flushing the folder: " + reason(failure.code().value()));
    }
}

}  // namespace tavrin_db
