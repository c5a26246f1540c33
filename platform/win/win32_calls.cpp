// windows.h comes first: mmsystem.h builds on its types. Kept out of the
// formatter's include sorting, which would put them the other way round.
// clang-format off
#include <windows.h>
#include <mmsystem.h>
// clang-format on

#include "platform/win/win32_calls.h"

namespace platform::win32 {

std::optional<std::wstring> environment_variable(const std::wstring& name) {
    std::wstring value;
    // The variable may grow between the call that asks for its size and the
    // one that reads it: read again with the new size until it fits.
    DWORD size = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
    while (size > 0) {
        value.assign(size, L'\0');
        const DWORD written = GetEnvironmentVariableW(name.c_str(), value.data(), size);
        if (written < size) {
            value.resize(written);
            return value;
        }
        size = written;  // too small: `written` is the size needed now
    }
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::wstring();
}

std::wstring wide_from_utf8(const std::string& text) {
    if (text.empty()) return std::wstring();
    const int bytes = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), bytes, nullptr, 0);
    if (length <= 0) return std::wstring();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), bytes, wide.data(), length);
    return wide;
}

bool set_file_attributes(const std::wstring& name, unsigned long attributes) {
    return SetFileAttributesW(name.c_str(), attributes) != 0;
}

MutexCreation create_mutex(const std::wstring& name) {
    MutexCreation result;
    result.handle = CreateMutexW(nullptr, FALSE, name.c_str());
    result.last_error = GetLastError();  // no other system call in between
    return result;
}

bool play_sound_file(const std::wstring& file) {
    return PlaySoundW(file.c_str(), nullptr, SND_FILENAME | SND_ASYNC) != FALSE;
}

bool stop_sound() { return PlaySoundW(nullptr, nullptr, 0) != FALSE; }

std::wstring foreground_window_title() {
    HWND window = GetForegroundWindow();
    if (!window) return std::wstring();
    const int length = GetWindowTextLengthW(window);
    if (length <= 0) return std::wstring();
    std::wstring title(static_cast<size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, title.data(), length + 1);
    title.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    return title;
}

}  // namespace platform::win32
