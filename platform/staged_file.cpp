// The staged file's steps that every system shares: its name beside the
// target, and removing what an ended copy left behind.
#include "platform/staged_file.h"

namespace platform {

namespace {

// Whether `name` is `target` followed by ".part." and the six letters or
// digits that create_beside adds.
bool is_staged_name(const std::filesystem::path& name, const std::filesystem::path& target) {
    using string = std::filesystem::path::string_type;
    // For target "db" the prefix is "db.part.", so "db.part.a1B2c3" (8 + 6 = 14 characters)
    // matches but "db.part.a1B2c" and "db.part.a1B2c!" do not; native() keeps it in the system's
    // own character type.
    const string prefix = target.native() + std::filesystem::path(".part.").native();
    const string& text = name.native();
    if (text.size() != prefix.size() + 6 || text.compare(0, prefix.size(), prefix) != 0) return false;
    for (std::size_t i = prefix.size(); i < text.size(); ++i) {
        const auto letter = text[i];
        const bool ascii_alnum = (letter >= '0' && letter <= '9') || (letter >= 'a' && letter <= 'z') ||
                                 (letter >= 'A' && letter <= 'Z');
        if (!ascii_alnum) return false;
    }
    return true;
}

}  // namespace

void remove_leftovers(const std::filesystem::path& target) {
    std::error_code error;
    const std::filesystem::path folder = target.parent_path();
    // An empty parent means the target is a bare name in the working folder; an error opening or
    // advancing the listing ends the scan quietly.
    for (std::filesystem::directory_iterator entry(folder.empty() ? "." : folder, error), end;
         !error && entry != end; entry.increment(error)) {
        std::error_code ignored;
        // A symbolic link is skipped even when it leads to a regular file, because is_regular_file
        // follows links.
        if (!entry->is_regular_file(ignored) || entry->is_symlink(ignored)) continue;
        if (is_staged_name(entry->path().filename(), target.filename())) remove_file(entry->path());
    }
}

// Example: for 10 bytes a write of 4 then one of 6 ends the loop; an interrupted write is retried
// with the same bytes, and any other error ends the copy at once.
std::string write_all(FileHandle file, const char* data, std::size_t size, WriteSome write) {
    if (!write) write = system_side::write_some;
    while (size > 0) {
        std::error_code error;
        const std::ptrdiff_t written = write(file, data, size, error);
        if (written < 0) {
            if (error == std::errc::interrupted) continue;
            return system_side::reason(error);
        }
        // A write that reports success but takes no bytes would loop for ever, so it is reported
        // as a full disk.
        if (written == 0) return system_side::disk_full();
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return {};
}

// The destructor only has work to do when a step failed or was never reached: after a successful
// place() the path is empty, and close_file has already left the handle at no_file.
StagedFile::~StagedFile() {
    // Closed first: Windows removes no file that is still open.
    if (file_ != no_file) close_file(file_);
    // The path is empty when create() failed or place() succeeded, so this removes only a staged
    // file that never reached its target.
    if (!path_.empty()) remove_file(path_);
}

std::string StagedFile::create(const std::filesystem::path& target) {
    return create_beside(target, file_, path_);
}

std::string StagedFile::write(const char* data, std::size_t size, WriteSome write_some) {
    return write_all(file_, data, size, write_some);
}

std::string StagedFile::flush_and_close() {
    // Both steps run even if the flush fails, so the handle is always released; the flush's error
    // is reported ahead of the close's.
    std::string problem = flush_file(file_);
    const std::string closing = close_file(file_);
    return problem.empty() ? closing : problem;
}

std::string StagedFile::place(const std::filesystem::path& target) {
    // A caller that already called flush_and_close() is not flushed or closed a second time.
    if (file_ != no_file) {
        if (std::string problem = flush_and_close(); !problem.empty()) return problem;
    }
    std::string problem = move_into_place(path_, target);
    // Cleared only after a successful move, so the destructor leaves the placed file alone; after
    // a failed move the staged file is still removed.
    if (problem.empty()) path_.clear();
    return problem;
}

}  // namespace platform
