#include <windows.h>

#include <string>

#include "platform/data_root.h"

namespace platform {

std::optional<std::filesystem::path> user_data_root() {
    DWORD size = GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
    if (size == 0) return std::nullopt;
    std::wstring value(size, L'\0');
    DWORD written = GetEnvironmentVariableW(L"LOCALAPPDATA", value.data(), size);
    if (written == 0 || written >= size) return std::nullopt;
    value.resize(written);
    std::filesystem::path path(value);
    if (!path.is_absolute()) return std::nullopt;
    return path;
}

}  // namespace platform
