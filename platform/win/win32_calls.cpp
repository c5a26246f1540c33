// windows.h comes first: mmsystem.h builds on its types. Kept out of the
// formatter's include sorting, which would put them the other way round.
// clang-format off
#include <windows.h>
#include <mmsystem.h>
// clang-format on

#include "platform/win/win32_calls.h"

#include <cwchar>

namespace platform::win32 {

// Returns nothing only when the variable is unset; a zero size with any other last error gives an
// empty string instead.
std::optional<std::wstring> environment_variable(const std::wstring& name) {
    std::wstring value;
    // The variable may grow between the call that asks for its size and the
    // one that reads it: read again with the new size until it fits.
    DWORD size = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
    // Reached with the size the first call asked for, which counts the terminating null: a value
    // of 5 characters gives 6.
    while (size > 0) {
        value.assign(size, L'\0');
        const DWORD written = GetEnvironmentVariableW(name.c_str(), value.data(), size);
        // A successful read returns the length without the null, so 5 < 6 ends the loop and the
        // string is cut to 5; a result of at least `size` means the value grew and the loop reads
        // again.
        if (written < size) {
            value.resize(written);
            return value;
        }
        size = written;  // too small: `written` is the size needed now
    }
    // Reached only when the first call returned zero, so the last error is still that call's.
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::wstring();
}

std::wstring wide_from_utf8(const std::string& text) {
    if (text.empty()) return std::wstring();
    const int bytes = static_cast<int>(text.size());
    // The explicit byte count means the input needs no terminating null and the count returned
    // holds none, so the buffer of `length` units is filled exactly; a null inside `text` converts
    // like any other character.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), bytes, nullptr, 0);
    // A failed conversion gives an empty string, the same as empty input.
    if (length <= 0) return std::wstring();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), bytes, wide.data(), length);
    return wide;
}

std::string utf8_from_wide(const std::wstring& text) {
    if (text.empty()) return std::string();
    const int units = static_cast<int>(text.size());
    // Same sizing as wide_from_utf8: the count of UTF-16 units excludes any null, so `length`
    // bytes are filled exactly.
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), units, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return std::string();
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), units, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

unsigned long last_error() { return GetLastError(); }

std::string error_text(unsigned long code) {
    wchar_t* message = nullptr;
    // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the text and store its address
    // through the pointer passed, which is why `&message` is cast and the buffer goes back with
    // LocalFree.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    // With no system text for the code, the text is the word "error".
    std::wstring text = length > 0 && message ? std::wstring(message, length) : std::wstring(L"error");
    if (message) LocalFree(message);
    // Trailing line breaks, spaces and full stops go, so code 2's message ending "specified.\r\n"
    // reads "...specified (0x2)".
    while (!text.empty() &&
           (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.'))
        text.pop_back();
    // 16 wide characters hold "0x", the at most eight hex digits of a 32-bit unsigned long and the
    // null.
    wchar_t number[16];
    swprintf(number, 16, L"0x%lx", code);
    return utf8_from_wide(text + L" (" + number + L")");
}

FileCreation create_new_file(const std::wstring& name) {
    FileCreation result;
    HANDLE file =
        CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Stored on success too; with CREATE_NEW, a failure because the file exists reports
    // ERROR_FILE_EXISTS.
    result.last_error = GetLastError();  // no other system call in between
    // INVALID_HANDLE_VALUE becomes null so callers test a single value.
    result.handle = file == INVALID_HANDLE_VALUE ? nullptr : file;
    return result;
}

FileCreation open_for_writing(const std::wstring& name) {
    FileCreation result;
    // OPEN_EXISTING fails when the file is absent rather than making it.
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    result.last_error = GetLastError();  // no other system call in between
    result.handle = file == INVALID_HANDLE_VALUE ? nullptr : file;
    return result;
}

bool write_file(void* file, const void* data, unsigned long size, unsigned long& written) {
    DWORD done = 0;
    const bool ok = WriteFile(file, data, size, &done, nullptr) != FALSE;
    // Set even when WriteFile fails, to the count it reports.
    written = done;
    return ok;
}

bool flush_file_buffers(void* file) { return FlushFileBuffers(file) != FALSE; }

bool close_handle(void* handle) { return CloseHandle(handle) != FALSE; }

bool move_file_replacing(const std::wstring& from, const std::wstring& to) {
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

bool delete_file(const std::wstring& name) { return DeleteFileW(name.c_str()) != FALSE; }

bool set_file_attributes(const std::wstring& name, unsigned long attributes) {
    return SetFileAttributesW(name.c_str(), attributes) != 0;
}

MutexCreation create_mutex(const std::wstring& name) {
    MutexCreation result;
    result.handle = CreateMutexW(nullptr, FALSE, name.c_str());
    // After a success, ERROR_ALREADY_EXISTS here means an existing mutex was opened rather than a
    // new one created.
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
    // One extra unit for the null GetWindowTextW writes; the title can change between the two
    // calls, so the result is cut to what was really copied, or to nothing when the copy fails.
    std::wstring title(static_cast<size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, title.data(), length + 1);
    title.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    return title;
}

}  // namespace platform::win32
