// The per-user data root on Linux: LOCALAPPDATA when absolute, else
// XDG_DATA_HOME, else ~/.local/share; folders made for their owner alone.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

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

const char* const no_data_root =
    "None of LOCALAPPDATA, XDG_DATA_HOME and HOME is set to an absolute path: there is no folder for the "
    "per-user data";

std::optional<std::filesystem::path> user_data_root() {
    if (auto root = absolute_from_env("LOCALAPPDATA")) return root;
    if (auto root = absolute_from_env("XDG_DATA_HOME")) return root;
    if (auto home = absolute_from_env("HOME")) return *home / ".local" / "share";
    return std::nullopt;
}

std::string make_private_folders(const std::filesystem::path& folder) {
    std::filesystem::path made;
    for (const std::filesystem::path& part : folder) {
        made /= part;
        struct stat status {};
        if (::stat(made.c_str(), &status) == 0) continue;
        // The umask can only take bits away from 0700, so the folder is never
        // open to others, not even for a moment; chmod then gives the owner
        // all three whatever the umask took.
        if (::mkdir(made.c_str(), 0700) != 0) {
            if (errno == EEXIST) continue;  // made by another process meanwhile
            return std::generic_category().message(errno);
        }
        if (::chmod(made.c_str(), 0700) != 0) return std::generic_category().message(errno);
    }
    return {};
}

}  // namespace platform
