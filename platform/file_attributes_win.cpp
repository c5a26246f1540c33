#include <windows.h>

#include <string>

#include "platform/file_attributes.h"

namespace platform {

bool set_file_attributes(const std::string& name, unsigned long attributes) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, name.c_str(), -1, nullptr, 0);
    if (length <= 0) return false;
    std::wstring wide(length, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, name.c_str(), -1, wide.data(), length);
    return SetFileAttributesW(wide.c_str(), attributes) != 0;
}

}  // namespace platform
