// The staged file on Windows: a temporary file, flushed, then moved into place.
#include <algorithm>
#include <iterator>
#include <limits>
#include <random>

#include "platform/staged_file.h"
#include "platform/win/win32_calls.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

// System error codes, compared with FileCreation::last_error and passed to error_text, not errno
// values.
constexpr unsigned long error_file_exists = 80;
constexpr unsigned long error_disk_full = 112;

// FileHandle carries the HANDLE's bits; this turns them back into the pointer the calls take.
void* handle_of(FileHandle file) { return reinterpret_cast<void*>(file); }

std::string last_reason() { return win32::error_text(win32::last_error()); }

}  // namespace

namespace system_side {

std::ptrdiff_t write_some(FileHandle file, const void* data, std::size_t size, std::error_code& error) {
    // The count is capped at the largest unsigned long, so a larger buffer goes out in several
    // calls through write_all's loop.
    const unsigned long part =
        static_cast<unsigned long>(std::min<std::size_t>(size, std::numeric_limits<unsigned long>::max()));
    unsigned long written = 0;
    if (!win32::write_file(handle_of(file), data, part, written)) {
        // Kept in system_category so that reason() below turns it back into the system's own text.
        error = std::error_code(static_cast<int>(win32::last_error()), std::system_category());
        return -1;
    }
    return static_cast<std::ptrdiff_t>(written);
}

// Errors from another category, such as a test's WriteSome with generic codes, use the library's
// message instead.
std::string reason(const std::error_code& error) {
    if (error.category() == std::system_category())
        return win32::error_text(static_cast<unsigned long>(error.value()));
    return error.message();
}

std::string disk_full() { return win32::error_text(error_disk_full); }

}  // namespace system_side

std::string create_beside(const fs::path& target, FileHandle& file, fs::path& made) {
    static const wchar_t letters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    // std::size counts the closing null too, so 37 - 2 = 35 is the last index: 36 letters and
    // digits, never the null.
    std::uniform_int_distribution<std::size_t> pick(0, std::size(letters) - 2);
    win32::FileCreation created;
    // Only a name that already exists leads to another draw; any other failure stops at once, and
    // 100 collisions in a row end with the exists error.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring name = target.wstring() + L".part.";
        for (int i = 0; i < 6; ++i) name += letters[pick(random)];
        created = win32::create_new_file(name);
        if (created.handle) {
            file = reinterpret_cast<FileHandle>(created.handle);
            made = name;
            return {};
        }
        if (created.last_error != error_file_exists) break;
    }
    // last_error is from the final attempt, the one that ended the loop.
    return win32::error_text(created.last_error);
}

std::string flush_file(FileHandle file) {
    return win32::flush_file_buffers(handle_of(file)) ? std::string() : last_reason();
}

std::string close_file(FileHandle& file) {
    const bool closed = win32::close_handle(handle_of(file));
    file = no_file;
    return closed ? std::string() : last_reason();
}

std::string move_into_place(const fs::path& from, const fs::path& to) {
    return win32::move_file_replacing(from.wstring(), to.wstring()) ? std::string() : last_reason();
}

std::string remove_file(const fs::path& name) {
    return win32::delete_file(name.wstring()) ? std::string() : last_reason();
}

// The move is written through: there is no list of names to flush apart.
std::string flush_folder(const fs::path&) { return {}; }

// Instead of asking for access rights, this proves the folder takes files by making a real staged
// file in it; closing and deleting that probe are not checked.
std::string folder_refusal(const fs::path& folder) {
    FileHandle probe = no_file;
    fs::path made;
    if (std::string problem = create_beside(folder / L"tavrin-write-check", probe, made); !problem.empty())
        return problem;
    win32::close_handle(handle_of(probe));
    win32::delete_file(made.wstring());
    return {};
}

// The file is opened and closed again, never created, to see whether the system lets it be
// written.
std::string file_refusal(const fs::path& file) {
    const win32::FileCreation opened = win32::open_for_writing(file.wstring());
    if (!opened.handle) return win32::error_text(opened.last_error);
    win32::close_handle(opened.handle);
    return {};
}

}  // namespace platform
