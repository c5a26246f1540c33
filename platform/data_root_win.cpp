// The per-user data root on Windows: LOCALAPPDATA.
#include <system_error>

#include "platform/data_root.h"
#include "platform/win/win32_calls.h"

namespace platform {

const char* const no_data_root = "LOCALAPPDATA is not set: there is no folder for the per-user data";

std::optional<std::filesystem::path> user_data_root() {
    auto value = win32::environment_variable(L"LOCALAPPDATA");
    if (!value) return std::nullopt;
    std::filesystem::path path(*value);
    if (!path.is_absolute()) return std::nullopt;  // would point at the working folder
    return path;
}

std::string make_private_folders(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return error ? error.message() : std::string();
}

}  // namespace platform
