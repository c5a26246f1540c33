#include "platform/staged_file.h"

namespace platform {

std::string write_all(FileHandle file, const char* data, std::size_t size, WriteSome write) {
    if (!write) write = system_side::write_some;
    while (size > 0) {
        std::error_code error;
        const std::ptrdiff_t written = write(file, data, size, error);
        if (written < 0) {
            if (error == std::errc::interrupted) continue;
            return system_side::reason(error);
        }
        if (written == 0) return system_side::disk_full();
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return {};
}

StagedFile::~StagedFile() {
    // Closed first: Windows removes no file that is still open.
    if (file_ != no_file) close_file(file_);
    if (!path_.empty()) remove_file(path_);
}

std::string StagedFile::create(const std::filesystem::path& target) {
    return create_beside(target, file_, path_);
}

std::string StagedFile::write(const char* data, std::size_t size, WriteSome write_some) {
    return write_all(file_, data, size, write_some);
}

std::string StagedFile::flush_and_close() {
    std::string problem = flush_file(file_);
    const std::string closing = close_file(file_);
    return problem.empty() ? closing : problem;
}

std::string StagedFile::place(const std::filesystem::path& target) {
    if (file_ != no_file) {
        if (std::string problem = flush_and_close(); !problem.empty()) return problem;
    }
    std::string problem = move_into_place(path_, target);
    if (problem.empty()) path_.clear();
    return problem;
}

}  // namespace platform
