// The generator's output: little-endian fields, and each data file written
// whole under a temporary name before it takes its own.
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "datagen.h"

namespace datagen {

// Low byte first: 0x1234 is written as 34 12.
void put_u16(Bytes& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Low half first, so 0x00012345 becomes 45 23 01 00.
void put_u32(Bytes& out, std::uint32_t value) {
    put_u16(out, static_cast<std::uint16_t>(value & 0xFFFF));
    put_u16(out, static_cast<std::uint16_t>(value >> 16));
}

std::filesystem::path temporary_path(const std::filesystem::path& path) {
    std::filesystem::path temporary = path;
    // Appended to the whole name, so out.db becomes out.db.part; make_database builds its database
    // under the same name.
    temporary += ".part";
    return temporary;
}

// The bytes reach path only through the rename at the end, after they are all written and the file
// is closed, so a failed write leaves path as it was.
void write_file_atomically(const std::filesystem::path& path, const Bytes& bytes) {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    const std::filesystem::path temporary = temporary_path(path);
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        file.close();
        // Tested after close, so a failed final flush counts as well as a failed write.
        if (!file) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            throw std::runtime_error("cannot write " + temporary.string());
        }
    }
    std::filesystem::rename(temporary, path);
}

}  // namespace datagen
