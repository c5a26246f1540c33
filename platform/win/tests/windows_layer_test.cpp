// The Windows side of the platform layer, run for real: a Windows program
// built with the cross compiler from the layer's own sources and run under
// Wine (windows_layer_test.sh). Modes:
//   windows_layer_test.exe checks SCRATCH   the table of checks; the working
//                                           folder is the program folder, SCRATCH
//                                           an empty folder the checks may fill
//   windows_layer_test.exe play FILE        starts FILE, stops it when a line
//                                           (or the end) comes on standard input
//   windows_layer_test.exe hold-mutex       (started by the checks) holds the
//                                           guard's mutex until told to let go
//   windows_layer_test.exe probe-mutex      (started by the checks) asks for the
//                                           mutex; its exit code is the last error
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/data_root.h"
#include "platform/file_attributes.h"
#include "platform/instance_guard.h"
#include "platform/staged_file.h"
#include "platform/win/win32_calls.h"

namespace {

namespace win32 = platform::win32;

// UTF-8: the guard's mutex name as the start-up hands it over, with a letter
// outside ASCII so that the conversion is part of the check.
const std::string mutex_name = "Tavrin guard check \xc3\xbc";
// Manual-reset events that run_checks creates before starting the holder and the holder opens by
// name: the holder sets the first once it has the mutex, then waits on the second before it ends.
const wchar_t* const ready_event = L"Tavrin guard check ready";
const wchar_t* const release_event = L"Tavrin guard check release";
// The exit code of a probe that got no handle at all.
constexpr DWORD no_handle = 0xE000;
// 120000 ms, two minutes: the bound on every wait for a child, an event or a window, so a hung
// step fails its row instead of stopping the run.
constexpr DWORD wait_ms = 120000;

std::string utf8(const std::wstring& text) { return win32::utf8_from_wide(text); }

// unsigned long is 32 bits on Windows, so "0x", at most eight digits and the terminator fit in 16
// characters; hidden plus directory prints as 0x12.
std::string hex(unsigned long value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%lx", value);
    return text;
}

// One row of the table: an empty result is a pass, any other text says what
// was wrong. `note` is filled with what the system answered, for the log.
struct Check {
    const char* name;
    std::function<std::string(std::string& note)> run;
};

// --- data folder ----------------------------------------------------------

std::string data_root_is(const wchar_t* local_app_data, const std::optional<std::wstring>& expected,
                         std::string& note) {
    // Each row sets the variable in this process before asking for the root, so no row depends on
    // the real environment or on the row before it; a null value deletes the variable.
    SetEnvironmentVariableW(L"LOCALAPPDATA", local_app_data);
    const auto root = platform::user_data_root();
    const std::wstring read = root ? root->wstring() : std::wstring();
    // Roots over 80 characters are logged by length only: the 700-character root gives "root of"
    // and its size rather than the whole path.
    if (!root)
        note = "no root";
    else if (read.size() > 80)
        note = "root of " + std::to_string(read.size()) + " characters";
    else
        note = "root " + utf8(read);
    // An empty expectation means the root must be absent, as for an unset or relative variable;
    // otherwise the root must match exactly.
    if (!expected) return root ? "expected no root" : "";
    if (!root) return "expected root " + utf8(*expected);
    return read == *expected ? "" : "expected root " + utf8(*expected);
}

// --- hidden attribute -----------------------------------------------------

bool make_file(const wchar_t* name, DWORD attributes) {
    // CREATE_NEW fails when the name already exists, so each name can be made only once in a
    // scratch folder, and a leftover from an earlier run fails the row.
    HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

// Marks `name` (UTF-8, in the working folder) hidden and reads its attributes back.
std::string marks_hidden(const std::string& name, unsigned long must_have, std::string& note) {
    const bool answered = platform::set_file_attributes(name, platform::hide_attribute);
    const DWORD attributes = GetFileAttributesW(win32::wide_from_utf8(name).c_str());
    note = std::string("answered ") + (answered ? "true" : "false") + ", attributes " + hex(attributes);
    if (!answered) return "set_file_attributes answered false";
    if (attributes == INVALID_FILE_ATTRIBUTES) return "the item is gone";
    // Every bit of the mask must be present: the folder row passes 0x12, so 0x02 alone or 0x10
    // alone fails.
    if ((attributes & must_have) != must_have)
        return "expected the attributes " + hex(must_have) + " among them";
    // The first hidden row starts from a read-only file, so 0x03 (read-only and hidden) fails here
    // and 0x02 passes.
    if (attributes & FILE_ATTRIBUTE_READONLY) return "still read-only: the attributes were added, not set";
    return "";
}

// --- named mutex ----------------------------------------------------------

struct Child {
    // started is true only while the handles in process are open; exit_code_of closes them and
    // clears it, so a second call returns nothing at once instead of waiting on closed handles.
    PROCESS_INFORMATION process{};
    bool started = false;
};

// Starts this same executable with one mode word; the path is quoted so a program folder with
// spaces still parses as one argument.
Child start_self(const wchar_t* mode) {
    wchar_t path[MAX_PATH * 4];
    GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
    std::wstring command = L"\"" + std::wstring(path) + L"\" " + mode;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    Child child;
    // CreateProcessW may write into the command-line buffer, hence the non-const data() of a local
    // string; no handles are inherited, as the child finds the events by name.
    child.started = CreateProcessW(path, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                   &startup, &child.process) != 0;
    return child;
}

// Waits for the child to end; its exit code, or nothing when it did not end.
std::optional<DWORD> exit_code_of(Child& child) {
    if (!child.started) return std::nullopt;
    // On a timeout the handles stay open and started stays true, so the final call in run_checks
    // still waits for the child.
    if (WaitForSingleObject(child.process.hProcess, wait_ms) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(child.process.hProcess, &code);
    CloseHandle(child.process.hThread);
    CloseHandle(child.process.hProcess);
    child.started = false;
    return code;
}

// Runs a probe child and turns its exit code into a verdict: 0 means the probe created the mutex,
// error_already_exists that it found it, and no_handle that it got nothing.
std::string probe_mutex(DWORD expected, std::string& note) {
    Child probe = start_self(L"probe-mutex");
    const auto code = exit_code_of(probe);
    if (!code) return "the probe process did not run to its end";
    note = *code == no_handle ? "no handle" : "last error " + std::to_string(*code);
    if (*code == no_handle) return "the probe got no handle";
    return *code == expected ? "" : "expected last error " + std::to_string(expected);
}

// Runs in the holding child. Its exit codes: no_handle when no mutex came, the already-exists
// error when another process had it, no_handle + 1 (0xE001) when the events cannot be opened, else
// the mutex's last error, which the third mutex row expects to be 0.
int hold_mutex() {
    const platform::NamedMutex mutex = platform::create_named_mutex(mutex_name, {});
    if (!mutex.handle) return static_cast<int>(no_handle);
    if (mutex.last_error == platform::error_already_exists) return static_cast<int>(mutex.last_error);
    // Only the rights each event needs: setting the ready event and waiting on the release event.
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, ready_event);
    HANDLE release = OpenEventW(SYNCHRONIZE, FALSE, release_event);
    if (!ready || !release) return static_cast<int>(no_handle + 1);
    // Set only after the mutex exists, so when the parent wakes the mutex is held and the second
    // row's probe must find it.
    SetEvent(ready);
    // The wait's answer is not checked: a timeout ends the holder just as a release does, and the
    // mutex goes with the process.
    WaitForSingleObject(release, wait_ms);
    return static_cast<int>(mutex.last_error);
}

// The probe asks for the mutex and exits at once, so its handle never keeps the mutex alive past
// the row that started it.
int probe_mutex_process() {
    const platform::NamedMutex mutex = platform::create_named_mutex(mutex_name, {});
    return static_cast<int>(mutex.handle ? mutex.last_error : no_handle);
}

// --- staged file ----------------------------------------------------------

// Bytes of every value, long enough to take many writes where they are cut.
std::string pattern(std::size_t size) {
    // i * 131 alone repeats every 256 bytes; adding i / 251 shifts the sequence every 251 bytes.
    // Traced: bytes 0, 1 and 2 are 0, 131 and 6 (262 & 0xff), and byte 251 is 114.
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 251) & 0xff);
    return bytes;
}

// The system's writes, at most 4093 bytes at a time.
std::ptrdiff_t short_writes(platform::FileHandle file, const void* data, std::size_t size,
                            std::error_code& error) {
    // 4093 is not a multiple of 4096, and no cut falls on one: 100000 bytes take 25 calls, 24 of
    // 4093 bytes and one of 1768.
    return platform::system_side::write_some(file, data, std::min<std::size_t>(size, 4093), error);
}

// A disk with room for `room` more bytes.
std::size_t room = 0;
// Stands for a disk that fills up: once room reaches 0 every call writes nothing. With room at
// 1000 and 5000 bytes to write, the first call writes 1000 and the next returns 0.
std::ptrdiff_t full_after_room(platform::FileHandle file, const void* data, std::size_t size,
                               std::error_code& error) {
    if (room == 0) return 0;
    const std::ptrdiff_t written = platform::system_side::write_some(file, data, std::min(size, room), error);
    if (written > 0) room -= static_cast<std::size_t>(written);
    return written;
}

// Reads the whole file in 64 KiB pieces until ReadFile fails or reports no bytes at the end;
// 200000 bytes take four reads of data (three of 65536, one of 3392). Nothing is returned only
// when the file cannot be opened.
std::optional<std::string> read_file(const std::wstring& name) {
    HANDLE file =
        CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

// The names in `folder` (UTF-8, comma-separated); empty when there are none.
std::string names_in(const std::wstring& folder) {
    std::string names;
    // The error_code form of the iterator reports a missing folder instead of throwing, so the
    // result is then just empty; the callers compare with one name or none, so the listing order
    // does not matter.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        names += (names.empty() ? "" : ", ") + utf8(entry.path().filename().wstring());
    return names;
}

// Writes `size` bytes to a staged file for `folder`\`name`, moves it into
// place and reads it back.
std::string staged_copy_reads_back(const std::wstring& folder, const std::wstring& name, std::size_t size,
                                   platform::WriteSome write, std::string& note) {
    // CreateDirectoryW fails on an existing folder, so each row needs a folder of its own in
    // scratch.
    if (!CreateDirectoryW(folder.c_str(), nullptr)) return "cannot make the folder";
    const std::wstring target = folder + L"\\" + name;
    const std::string bytes = pattern(size);
    {
        // The StagedFile lives only in this block, so it is gone before the target is read back
        // and the folder listed.
        platform::StagedFile copy;
        if (std::string problem = copy.create(target); !problem.empty()) return "create: " + problem;
        const std::wstring staged = copy.path().wstring();
        // rfind from position 0 is a prefix test: the staged name must begin with the target's
        // full name followed by ".part.".
        if (staged.rfind(target + L".part.", 0) != 0) return "staged as " + utf8(staged);
        if (std::string problem = copy.write(bytes.data(), bytes.size(), write); !problem.empty())
            return "write: " + problem;
        if (std::string problem = copy.flush_and_close(); !problem.empty()) return "flush: " + problem;
        if (std::string problem = copy.place(target); !problem.empty()) return "move: " + problem;
        note = "staged as " + utf8(std::filesystem::path(staged).filename().wstring());
    }
    const auto read = read_file(target);
    if (!read) return "the target cannot be read";
    note += ", read back " + std::to_string(read->size()) + " bytes";
    if (*read != bytes) return "the bytes read back differ from those written";
    const std::string left = names_in(folder);
    // Only the target may remain: a staged part still in the folder fails the row.
    return left == utf8(name) ? "" : "the folder holds " + left;
}

// --- foreground window ----------------------------------------------------

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    return DefWindowProcW(window, message, w, l);
}

// Drains every waiting message so the new window gets its show and activation messages while the
// loop below waits for it.
void pump_messages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Makes a window titled `title`, brings it to the front and reads the
// foreground title once the system has it in front.
std::string foreground_title_is(const std::wstring& title, std::string& note) {
    static const wchar_t* const window_class = L"TavrinCheckWindow";
    // The class is registered once per process: a second RegisterClassW of the same name would
    // fail, which would fail every foreground row after the first.
    static const bool registered = [] {
        WNDCLASSW description{};
        description.lpfnWndProc = window_procedure;
        description.hInstance = GetModuleHandleW(nullptr);
        description.lpszClassName = window_class;
        return RegisterClassW(&description) != 0;
    }();
    if (!registered) return "the window class could not be registered";
    HWND window = CreateWindowExW(0, window_class, title.c_str(), WS_OVERLAPPEDWINDOW, 40, 40, 320, 200,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window) return "no window could be made";
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    // SetForegroundWindow need not take effect at once, so the loop polls every 50 ms, at most
    // 2400 times within wait_ms.
    for (DWORD waited = 0; GetForegroundWindow() != window && waited < wait_ms; waited += 50) {
        pump_messages();
        Sleep(50);
    }
    const bool in_front = GetForegroundWindow() == window;
    // The title is read while the window still exists, before it is destroyed.
    const std::wstring read = win32::foreground_window_title();
    DestroyWindow(window);
    pump_messages();
    if (!in_front) return "the window never came to the front";
    note = "read " + std::to_string(read.size()) + " characters";
    if (read == title) return "";
    // Another window's long title is not copied into the log.
    if (read.size() > 80) return "read another title";
    return "read \"" + utf8(read) + "\"";
}

// --- the table ------------------------------------------------------------

int run_checks(const std::wstring& scratch) {
    // Taken before the hidden rows move into scratch; the sound rows move back to it to find
    // sound_files by a relative name.
    const std::wstring program_folder = std::filesystem::current_path().wstring();
    const std::wstring non_ascii_root = L"C:\\Users\\Zo\u00eb\\AppData\\Local\\\u6642\u8a08 \u00dcn\u00ef";
    std::wstring long_root = L"C:\\Users";
    while (long_root.size() < 700) long_root += L"\\Verzeichnis \u00e4\u00f6\u00fc";
    Child holder;
    // Manual reset and not set at first; made before the holder starts so its OpenEventW finds
    // them.
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, ready_event);
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, release_event);
    const std::wstring front_title = L"Timer \u2013 Zeitplan \u00fc \u23f1";
    std::wstring long_title;
    while (long_title.size() < 1000) long_title += L"Ablauf \u00e9v\u00e9nement ";

    // The rows run in this order and share state: the later hidden rows work in scratch entered by
    // the first, the mutex rows share the holder started by the first mutex row, and the sound
    // rows share the working folder the first sound row sets.
    const std::vector<Check> checks = {
        {"data folder: LOCALAPPDATA with letters outside ASCII",
         [&](std::string& note) { return data_root_is(non_ascii_root.c_str(), non_ascii_root, note); }},
        {"data folder: LOCALAPPDATA longer than MAX_PATH",
         [&](std::string& note) { return data_root_is(long_root.c_str(), long_root, note); }},
        {"data folder: LOCALAPPDATA not set",
         [&](std::string& note) { return data_root_is(nullptr, std::nullopt, note); }},
        {"data folder: LOCALAPPDATA relative",
         [&](std::string& note) { return data_root_is(L"AppData\\Local", std::nullopt, note); }},

        {"hidden: a read-only file becomes hidden alone",
         [&](std::string& note) {
             if (!SetCurrentDirectoryW(scratch.c_str()))
                 return std::string("cannot enter the scratch folder");
             if (!make_file(L"tavrindb.db", FILE_ATTRIBUTE_READONLY))
                 return std::string("cannot make the file");
             return marks_hidden("tavrindb.db", FILE_ATTRIBUTE_HIDDEN, note);
         }},
        {"hidden: a folder",
         [&](std::string& note) {
             if (!CreateDirectoryW(L"sound_files", nullptr)) return std::string("cannot make the folder");
             return marks_hidden("sound_files", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY, note);
         }},
        {"hidden: a name with letters outside ASCII",
         [&](std::string& note) {
             if (!make_file(L"Zeitplan \u00fc \u6642.db", FILE_ATTRIBUTE_NORMAL))
                 return std::string("cannot make the file");
             return marks_hidden("Zeitplan \xc3\xbc \xe6\x99\x82.db", FILE_ATTRIBUTE_HIDDEN, note);
         }},
        {"hidden: a missing item",
         [&](std::string& note) {
             // logo.ico is never made in scratch, so the call must answer false and leave nothing
             // behind.
             const bool answered = platform::set_file_attributes("logo.ico", platform::hide_attribute);
             note = std::string("answered ") + (answered ? "true" : "false");
             if (answered) return std::string("expected false");
             if (GetFileAttributesW(L"logo.ico") != INVALID_FILE_ATTRIBUTES)
                 return std::string("it was made");
             return std::string();
         }},

        {"mutex: the first process creates it",
         [&](std::string& note) {
             if (!ready || !release) return std::string("cannot make the events");
             holder = start_self(L"hold-mutex");
             if (!holder.started) return std::string("cannot start the holding process");
             // Waits for either the ready event or the holder's end, so a holder that fails early
             // ends the row at once with its exit code instead of after two minutes.
             HANDLE either[] = {ready, holder.process.hProcess};
             const DWORD woken = WaitForMultipleObjects(2, either, FALSE, wait_ms);
             // Index 0 of the array is the ready event; any other answer means the holder ended or
             // the wait timed out.
             if (woken == WAIT_OBJECT_0) {
                 note = "holding, last error not ERROR_ALREADY_EXISTS";
                 return std::string();
             }
             const auto code = exit_code_of(holder);
             return "the holder ended, code " + (code ? std::to_string(*code) : std::string("unknown"));
         }},
        {"mutex: a second process is told it exists",
         [&](std::string& note) { return probe_mutex(platform::error_already_exists, note); }},
        {"mutex: a new process after the first ended gets it",
         [&](std::string& note) {
             // Releasing lets the holder return its last error, 0 when it created the mutex; once
             // it has ended, a fresh probe must create the mutex anew.
             SetEvent(release);
             const auto code = exit_code_of(holder);
             if (!code) return std::string("the holder did not end");
             if (*code != 0) return "the holder ended with " + std::to_string(*code);
             return probe_mutex(0, note);
         }},

        {"sound: a WAV of the program folder's sound_files started",
         [&](std::string& note) {
             SetCurrentDirectoryW(program_folder.c_str());
             if (GetFileAttributesW(L"sound_files\\tick_tock.wav") == INVALID_FILE_ATTRIBUTES)
                 return std::string("sound_files\\tick_tock.wav is not in the program folder");
             const bool answered = win32::play_sound_file(L"sound_files\\tick_tock.wav");
             note = std::string("PlaySoundW answered ") + (answered ? "TRUE" : "FALSE");
             return answered ? std::string() : std::string("expected TRUE");
         }},
        {"sound: stopped",
         [&](std::string& note) {
             const bool answered = win32::stop_sound();
             note = std::string("PlaySoundW answered ") + (answered ? "TRUE" : "FALSE");
             return answered ? std::string() : std::string("expected TRUE");
         }},
        // The player ignores the answer for a missing file, and Wine answers
        // TRUE before it looks for the file: that answer is only logged. What
        // can fail is the call itself and the sound after it.
        {"sound: a missing file is started without harm, and a WAV after it starts",
         [&](std::string& note) {
             const bool missing = win32::play_sound_file(L"sound_files\\missing.wav");
             const bool next = win32::play_sound_file(L"sound_files\\tick_tock.wav");
             const bool stopped = win32::stop_sound();
             note = std::string("PlaySoundW answered ") + (missing ? "TRUE" : "FALSE") +
                    " for the missing file, " + (next ? "TRUE" : "FALSE") + " for the WAV after it and " +
                    (stopped ? "TRUE" : "FALSE") + " for the stop";
             return next && stopped ? std::string() : std::string("expected TRUE for the WAV and the stop");
         }},

        {"staged file: written, flushed and moved into place reads back byte-identical",
         [&](std::string& note) {
             // No writer is passed here, unlike the row after it, which cuts every write at 4093
             // bytes.
             return staged_copy_reads_back(scratch + L"\\placed", L"tavrindb.db", 200000, nullptr, note);
         }},
        {"staged file: the bytes written a part at a time read back byte-identical",
         [&](std::string& note) {
             return staged_copy_reads_back(scratch + L"\\short", L"tavrindb.db", 100000, short_writes, note);
         }},
        {"staged file: a folder and name with letters outside ASCII",
         [&](std::string& note) {
             return staged_copy_reads_back(scratch + L"\\Zeitplan \u00fc \u6642", L"tavrindb \u00f6.db", 9000,
                                           nullptr, note);
         }},
        {"staged file: files left by a copy that never finished are removed, other names stay",
         [&](std::string& note) {
             const std::wstring folder = scratch + L"\\leftovers";
             if (!CreateDirectoryW(folder.c_str(), nullptr)) return std::string("cannot make the folder");
             const std::wstring target = folder + L"\\tavrindb \u00f6.db";
             // Two staged files are made beside the target and closed without being placed, as a
             // killed copy leaves them; the hand-made ".part.keep" name must survive, and the
             // target itself never exists.
             for (int i = 0; i < 2; ++i) {
                 platform::FileHandle file = platform::no_file;
                 std::filesystem::path made;
                 if (std::string problem = platform::create_beside(target, file, made); !problem.empty())
                     return "create: " + problem;
                 platform::close_file(file);  // left behind, as by a process that was killed
             }
             if (!make_file((folder + L"\\tavrindb \u00f6.db.part.keep").c_str(), FILE_ATTRIBUTE_NORMAL))
                 return std::string("cannot make the file to keep");
             note = "before: " + names_in(folder);
             platform::remove_leftovers(target);
             const std::string left = names_in(folder);
             note += "; after: " + left;
             return left == utf8(L"tavrindb \u00f6.db.part.keep") ? "" : "the folder holds " + left;
         }},
        {"staged file: moving onto a missing folder fails with the reason",
         [&](std::string& note) {
             const std::wstring folder = scratch + L"\\unmoved";
             if (!CreateDirectoryW(folder.c_str(), nullptr)) return std::string("cannot make the folder");
             // The target's folder, missing, is never made, so place must fail and report why.
             const std::wstring target = scratch + L"\\missing\\tavrindb.db";
             {
                 platform::StagedFile copy;
                 if (std::string problem = copy.create(folder + L"\\tavrindb.db"); !problem.empty())
                     return "create: " + problem;
                 const std::string bytes = pattern(5000);
                 if (std::string problem = copy.write(bytes.data(), bytes.size()); !problem.empty())
                     return "write: " + problem;
                 const std::string problem = copy.place(target);
                 note = "answered \"" + problem + "\"";
                 if (problem.empty()) return std::string("the move was reported done");
                 if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES)
                     return std::string("something stands at the target");
             }
             // After the StagedFile's block has ended, the folder where it staged its bytes must
             // be empty.
             const std::string left = names_in(folder);
             return left.empty() ? std::string() : "the folder holds " + left;
         }},
        {"staged file: a write onto a full disk leaves no file",
         [&](std::string& note) {
             const std::wstring folder = scratch + L"\\full";
             if (!CreateDirectoryW(folder.c_str(), nullptr)) return std::string("cannot make the folder");
             std::string problem;
             std::string staged;
             {
                 platform::StagedFile copy;
                 if (problem = copy.create(folder + L"\\tavrindb.db"); !problem.empty())
                     return "create: " + problem;
                 staged = utf8(copy.path().filename().wstring());
                 // Set before the write so full_after_room takes 1000 of the 5000 bytes and then
                 // writes nothing, which write must report as a problem.
                 room = 1000;
                 const std::string bytes = pattern(5000);
                 problem = copy.write(bytes.data(), bytes.size(), full_after_room);  // the handle stays open
             }
             note = "answered \"" + problem + "\", staged as " + staged;
             if (problem.empty()) return std::string("the write was reported done");
             const std::string left = names_in(folder);
             // The handle was still open when the block ended, yet the folder must hold nothing
             // once it has.
             return left.empty() ? std::string() : "the folder holds " + left;
         }},

        {"foreground: the title of a window brought to the front",
         [&](std::string& note) { return foreground_title_is(front_title, note); }},
        {"foreground: another window brought in front of it",
         [&](std::string& note) { return foreground_title_is(L"Schedule B", note); }},
        {"foreground: a title of 1000 characters",
         [&](std::string& note) { return foreground_title_is(long_title, note); }},
        {"foreground: a window without a title",
         [&](std::string& note) { return foreground_title_is(L"", note); }},
    };

    // Each row prints "ok" or "FAIL" with its name, what was wrong and the note, and stdout is
    // flushed after every row so the log is complete up to a row that hangs or kills the program.
    int failures = 0;
    for (const Check& check : checks) {
        std::string note;
        const std::string wrong = check.run(note);
        if (wrong.empty()) {
            std::printf("ok    %s%s%s\n", check.name, note.empty() ? "" : ": ", note.c_str());
        } else {
            ++failures;
            std::printf("FAIL  %s: %s%s%s\n", check.name, wrong.c_str(), note.empty() ? "" : "; ",
                        note.c_str());
        }
        std::fflush(stdout);
    }
    // Lets the holder go and waits for it, so no child outlives the run; when the third mutex row
    // has already waited, started is false and this returns at once.
    SetEvent(release);
    exit_code_of(holder);
    std::printf("%d of %zu checks failed\n", failures, checks.size());
    // 0 only when every row passed; the usage error in wmain answers 2.
    return failures == 0 ? 0 : 1;
}

int play(const std::wstring& file) {
    const bool started = win32::play_sound_file(file);
    std::printf("PlaySoundW answered %s\n", started ? "TRUE" : "FALSE");
    std::fflush(stdout);
    // Blocks until a character or the end of standard input comes, which keeps the sound playing
    // until then.
    std::getchar();
    const bool stopped = win32::stop_sound();
    std::printf("stopping: PlaySoundW answered %s\n", stopped ? "TRUE" : "FALSE");
    // 0 only when both the start and the stop answered TRUE.
    return started && stopped ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // An empty mode matches none of the modes, and "checks" or "play" without exactly one more
    // argument falls through to the usage message as well.
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"checks" && argc == 3) return run_checks(argv[2]);
    if (mode == L"play" && argc == 3) return play(argv[2]);
    if (mode == L"hold-mutex") return hold_mutex();
    if (mode == L"probe-mutex") return probe_mutex_process();
    std::fprintf(stderr, "usage: windows_layer_test checks SCRATCH | play FILE\n");
    return 2;
}
