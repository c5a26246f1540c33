// A file written beside its final name and moved into place once complete, so
// that the final name shows the whole file or none. The steps, one call each;
// every step answers with the system's reason for its failure, and an empty
// text when it succeeded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

namespace platform {

// An open file: a descriptor on Linux, a HANDLE on Windows.
using FileHandle = std::intptr_t;
constexpr FileHandle no_file = -1;

// Makes a new file of a name no other file has, beside `target` (the target's
// name followed by ".part." and six letters or digits) and opens it for
// writing. On Linux only its owner may read and write it, whatever the umask;
// on Windows it takes the folder's access rules.
std::string create_beside(const std::filesystem::path& target, FileHandle& file, std::filesystem::path& made);

// One write of at most `size` bytes: how many were written (0 when no more
// fit), or -1 with the cause in `error`.
using WriteSome = std::ptrdiff_t (*)(FileHandle file, const void* data, std::size_t size,
                                     std::error_code& error);

// Writes all `size` bytes, a part at a time where the system takes less; a
// write that takes nothing is a full disk. `write` stands in for the system's
// writes where a test gives one.
std::string write_all(FileHandle file, const char* data, std::size_t size, WriteSome write = nullptr);

// What each system's file gives the writing above: its own write, the text of
// an error it reported, and that of a full disk.
namespace system_side {
std::ptrdiff_t write_some(FileHandle file, const void* data, std::size_t size, std::error_code& error);
std::string reason(const std::error_code& error);
std::string disk_full();
}  // namespace system_side

// Flushes the file's bytes to the disk.
std::string flush_file(FileHandle file);

// Closes the file; the handle is no_file afterwards, whatever the answer.
std::string close_file(FileHandle& file);

// Moves `from` to `to`, replacing a file there, and has the move on the disk
// before it returns where the system can.
std::string move_into_place(const std::filesystem::path& from, const std::filesystem::path& to);

// Removes the file `name`.
std::string remove_file(const std::filesystem::path& name);

// Removes the files that create_beside(target) made and nobody moved into
// place: what a process killed in the middle of a copy leaves behind. Only the
// caller may be staging a file for `target` at that moment (it holds the
// lock on the folder), or a copy in progress loses its file. A leftover that
// cannot be removed is left; it does no harm.
void remove_leftovers(const std::filesystem::path& target);

// Flushes the folder's list of names to the disk, so that a move into it
// lasts. Windows has no such step: the move itself is written through.
std::string flush_folder(const std::filesystem::path& folder);

// The file being written, for the steps above in their order: closed and then
// removed when it goes, unless it was moved into place.
class StagedFile {
  public:
    StagedFile() = default;
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // create_beside(target); the file's name is path() from then on.
    std::string create(const std::filesystem::path& target);
    std::string write(const char* data, std::size_t size, WriteSome write_some = nullptr);
    // flush_file, then close_file.
    std::string flush_and_close();
    // move_into_place(path(), target); the file is the target's from then on.
    std::string place(const std::filesystem::path& target);
    const std::filesystem::path& path() const { return path_; }

  private:
    FileHandle file_ = no_file;
    std::filesystem::path path_;
};

// Why `folder` refuses new files, as the system tells it; empty when it takes them.
std::string folder_refusal(const std::filesystem::path& folder);

// Why the existing `file` cannot be opened for writing, as the system tells
// it; empty when it can.
std::string file_refusal(const std::filesystem::path& file);

}  // namespace platform
