// Where the per-user data lives, and how its folders are made.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// The root of the per-user data folder, or nothing when the environment names
// none. Windows: LOCALAPPDATA. Elsewhere: LOCALAPPDATA when set and absolute,
// else XDG_DATA_HOME when absolute, else ~/.local/share.
std::optional<std::filesystem::path> user_data_root();

// The report of a start without a data root, naming what the environment
// lacks.
extern const char* const no_data_root;

// Makes `folder` and every missing folder above it; a folder that already
// stands is left as it is. On Linux each folder made is for its owner alone
// (0700, whatever the umask); on Windows it takes the rules of the folder it
// is made in. The system's reason when a folder cannot be made, else empty.
std::string make_private_folders(const std::filesystem::path& folder);

}  // namespace platform
