// The build-time generator of the program folder's data files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace datagen {

using Bytes = std::vector<std::uint8_t>;

// Little-endian fields of the binary formats written here.
void put_u16(Bytes& out, std::uint16_t value);
void put_u32(Bytes& out, std::uint32_t value);

// Writes `bytes` to a file beside `path`, then renames it over `path`, so a
// failed write never leaves a partial file under the final name. Creates the
// parent folder when it is missing. Throws std::runtime_error on failure.
void write_file_atomically(const std::filesystem::path& path, const Bytes& bytes);

// The temporary name beside `path` that a file is written under first.
std::filesystem::path temporary_path(const std::filesystem::path& path);

// Runs the SQL script at `script` on a new database file and renames it to `path`.
void make_database(const std::filesystem::path& script, const std::filesystem::path& path);

// The names of the sounds that make_sound knows ("bubble_gum", ...).
const std::vector<std::string>& sound_names();

// A 16-bit PCM mono WAV file of the named sound, or an empty result for an unknown name.
Bytes make_sound(std::string_view name);

// The program icon: an ICO file with 16, 32 and 48 pixel images of a clock face.
Bytes make_icon();

}  // namespace datagen
