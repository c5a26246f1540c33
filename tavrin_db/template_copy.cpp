// The first-start copy of the template database: read, written beside the
// target, checked, then moved into place.
#include "tavrin_db/template_copy.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "platform/staged_file.h"
#include "tavrin_db/tavrin_db.h"

namespace fs = std::filesystem;

namespace tavrin_db {

namespace {

CopyWrite copy_write = nullptr;

// Why reading the template failed: the system's reason where it gave one.
std::string read_failure() {
    return errno != 0 ? std::generic_category().message(errno) : "the file could not be read";
}

// The copy's writes through the test's seam.
std::ptrdiff_t write_through_seam(platform::FileHandle file, const void* data, std::size_t size,
                                  std::error_code& error) {
    const ssize_t written = copy_write(static_cast<int>(file), data, size);
    if (written < 0) error = std::error_code(errno, std::generic_category());
    return written;
}

// Reads the copy back from the disk and has SQLite count its settings rows in
// memory; the text of what is wrong with its contents, or empty when the copy
// is usable. The copy holds the template's bytes, so what is wrong is the
// template's. Whether SQLite can open the file where it stands (a path too
// long for it, a file system it cannot lock) is not the template's concern:
// the store's own open of the database tells that, naming the database.
std::string check_database(const fs::path& path, std::string& unreadable) {
    errno = 0;
    std::ifstream input(path, std::ios::binary);
    std::vector<char> bytes;
    if (input) bytes.assign(std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>());
    if (!input && !input.eof()) {
        unreadable = "reading the copy back: " + read_failure();
        return {};
    }
    sqlite3* conn = nullptr;
    std::string problem;
    if (sqlite3_open_v2(":memory:", &conn, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        problem = conn ? sqlite3_errmsg(conn) : "out of memory";
    } else if (!bytes.empty() &&
               sqlite3_deserialize(conn, "main", reinterpret_cast<unsigned char*>(bytes.data()),
                                   static_cast<sqlite3_int64>(bytes.size()),
                                   static_cast<sqlite3_int64>(bytes.size()),
                                   SQLITE_DESERIALIZE_READONLY) != SQLITE_OK) {
        problem = sqlite3_errmsg(conn);
    } else {
        sqlite3_stmt* count = nullptr;
        if (sqlite3_prepare_v2(conn, "SELECT count(*) FROM settings", -1, &count, nullptr) != SQLITE_OK ||
            sqlite3_step(count) != SQLITE_ROW) {
            problem = sqlite3_errmsg(conn);
        } else if (sqlite3_column_int(count, 0) < template_settings_rows) {
            problem = "it holds " + std::to_string(sqlite3_column_int(count, 0)) +
                      " settings rows; the program needs " + std::to_string(template_settings_rows);
        }
        sqlite3_finalize(count);
    }
    sqlite3_close(conn);
    return problem;
}

}  // namespace

void set_copy_write(CopyWrite write) { copy_write = write; }

void copy_template(const fs::path& source, const fs::path& target) {
    std::error_code error;
    std::string named = fs::absolute(source, error).string();  // where it was looked for, not just the name
    if (named.empty()) named = source.string();
    if (!fs::is_regular_file(source, error))
        throw StoreError("The template database \"" + named +
                         "\" is missing: the program reads its files from the folder it is started in, which "
                         "must be its program folder");
    errno = 0;
    std::ifstream input(source, std::ios::binary);
    if (!input) throw StoreError("Cannot read the template database \"" + named + "\": " + read_failure());
    const std::vector<char> bytes{std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
    if (input.bad())
        throw StoreError("Cannot read the template database \"" + named + "\": " + read_failure());

    const fs::path folder = target.parent_path();
    const auto failed = [&folder](const std::string& cause) {
        return StoreError("Cannot copy the template database into the folder \"" + folder.string() +
                          "\": " + cause);
    };
    platform::StagedFile copy;
    if (std::string problem = copy.create(target); !problem.empty()) throw failed(problem);
    if (std::string problem =
            copy.write(bytes.data(), bytes.size(), copy_write ? write_through_seam : nullptr);
        !problem.empty())
        throw failed(problem);
    if (std::string problem = copy.flush_and_close(); !problem.empty()) throw failed(problem);

    const std::uintmax_t copied = fs::file_size(copy.path(), error);
    if (error) throw failed(error.message());
    if (copied != bytes.size())
        throw failed("the copy holds " + std::to_string(copied) + " of the template's " +
                     std::to_string(bytes.size()) + " bytes");
    std::string unreadable;
    const std::string wrong = check_database(copy.path(), unreadable);
    if (!unreadable.empty()) throw failed(unreadable);
    if (!wrong.empty()) throw StoreError("The template database \"" + named + "\" cannot be used: " + wrong);

    if (std::string problem = copy.place(target); !problem.empty()) throw failed(problem);
    if (std::string problem = platform::flush_folder(folder); !problem.empty()) {
        // The move may not last: take the copy away rather than leave a
        // database whose presence the disk does not promise.
        platform::remove_file(target);
        throw failed("flushing the folder: " + problem);
    }
}

}  // namespace tavrin_db
