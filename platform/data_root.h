// Where the per-user data lives, and how paths inside it are joined.
#pragma once

#include <filesystem>
#include <optional>

namespace platform {

// The root of the per-user data folder, or nothing when the environment names
// none. Windows: LOCALAPPDATA. Elsewhere: LOCALAPPDATA when set and absolute,
// else XDG_DATA_HOME when absolute, else ~/.local/share.
std::optional<std::filesystem::path> user_data_root();

}  // namespace platform
