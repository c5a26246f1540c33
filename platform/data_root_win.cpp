#include "platform/data_root.h"
#include "platform/win/win32_calls.h"

namespace platform {

std::optional<std::filesystem::path> user_data_root() {
    auto value = win32::environment_variable(L"LOCALAPPDATA");
    if (!value) return std::nullopt;
    std::filesystem::path path(*value);
    if (!path.is_absolute()) return std::nullopt;  // would point at the working folder
    return path;
}

}  // namespace platform
