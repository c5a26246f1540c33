#include <windows.h>

#include <string>

#include "platform/instance_guard.h"

namespace platform {

NamedMutex create_named_mutex(const std::string& name) {
    NamedMutex result;
    const int length = MultiByteToWideChar(CP_UTF8, 0, name.c_str(), -1, nullptr, 0);
    std::wstring wide(length > 0 ? length : 1, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, name.c_str(), -1, wide.data(), length);
    result.handle = CreateMutexW(nullptr, FALSE, wide.c_str());
    result.last_error = GetLastError();  // no other system call in between
    return result;
}

}  // namespace platform
