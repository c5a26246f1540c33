#include <cstdlib>

#include "platform/data_root.h"

namespace platform {

namespace {

std::optional<std::filesystem::path> absolute_from_env(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    std::filesystem::path path(value);
    if (!path.is_absolute()) return std::nullopt;  // would point at the working folder
    return path;
}

}  // namespace

std::optional<std::filesystem::path> user_data_root() {
    if (auto root = absolute_from_env("LOCALAPPDATA")) return root;
    if (auto root = absolute_from_env("XDG_DATA_HOME")) return root;
    if (auto home = absolute_from_env("HOME")) return *home / ".local" / "share";
    return std::nullopt;
}

}  // namespace platform
