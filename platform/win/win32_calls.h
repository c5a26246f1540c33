// The Windows system calls of the platform layer, in plain wide strings and
// integers: no Qt and no system header here. The program's Windows build and
// the Windows test program (run under Wine) are built from the same file.
#pragma once

#include <optional>
#include <string>

namespace platform::win32 {

// The value of the process's environment variable `name`, of any length;
// nothing when it is not set.
std::optional<std::wstring> environment_variable(const std::wstring& name);

// UTF-8 text as UTF-16; a byte that is no UTF-8 becomes U+FFFD.
std::wstring wide_from_utf8(const std::string& text);

// UTF-16 text as UTF-8.
std::string utf8_from_wide(const std::wstring& text);

// The last error of this thread (GetLastError).
unsigned long last_error();

// The system's text for the error `code` (FormatMessageW), without the line
// break at its end, followed by the code in hexadecimal.
std::string error_text(unsigned long code);

struct FileCreation {
    void* handle = nullptr;        // null when no file was made
    unsigned long last_error = 0;  // the last error, read right after the call
};

// Makes the file `name`, which must not exist yet, and opens it for writing,
// shared with no other opener (CreateFileW with CREATE_NEW).
FileCreation create_new_file(const std::wstring& name);

// One WriteFile of `size` bytes; `written` is how many went. False where the
// system refused.
bool write_file(void* file, const void* data, unsigned long size, unsigned long& written);

// Opens the existing file `name` for writing, shared with other readers and
// writers (CreateFileW with OPEN_EXISTING).
FileCreation open_for_writing(const std::wstring& name);

// FlushFileBuffers: the file's bytes to the disk.
bool flush_file_buffers(void* file);

// CloseHandle.
bool close_handle(void* handle);

// MoveFileExW with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH: the
// move replaces a file at `to` and is on the disk when the call returns.
bool move_file_replacing(const std::wstring& from, const std::wstring& to);

// DeleteFileW.
bool delete_file(const std::wstring& name);

// Sets the attributes of the file or folder `name` to exactly `attributes`
// (SetFileAttributesW). False where the system refused.
bool set_file_attributes(const std::wstring& name, unsigned long attributes);

struct MutexCreation {
    void* handle = nullptr;        // null when no mutex was created or opened
    unsigned long last_error = 0;  // the last error, read right after the call
};

// Creates the named mutex, with no security attributes and not initially owned,
// or opens it where it exists (CreateMutexW); then reads the last error at once.
MutexCreation create_mutex(const std::wstring& name);

// Starts the WAV file `file` (a path, relative to the working folder or
// absolute) and returns at once: PlaySoundW with SND_FILENAME | SND_ASYNC and
// nothing else. A new start replaces the sound still playing. Returns what
// the system answered.
bool play_sound_file(const std::wstring& file);

// Stops the sound this process is playing, if any (PlaySoundW with no sound).
bool stop_sound();

// The title of the foreground window (GetForegroundWindow, GetWindowTextW);
// empty when there is no foreground window or it has no title.
std::wstring foreground_window_title();

}  // namespace platform::win32
