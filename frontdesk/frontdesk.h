// frontdesk's module-level constants and the start-up sequence.
#pragma once

#include "tavrin_version.h"

namespace frontdesk {

inline constexpr const char* APP_NAME = "Tavrin";
inline constexpr const char* APP_VERSION = TAVRIN_VERSION;
inline constexpr const char* COMPANY_NAME = "Norvath Development";
inline constexpr unsigned long HIDE_ATTRIBUTE = 2;
inline constexpr const char* file1 = "logo.ico";
inline constexpr const char* file2 = "tavrindb.db";
inline constexpr const char* folder1 = "sound_files";
inline constexpr const char* MUTEX_NAME = "NORVATH DEVELOPMENT TAVRIN APP";

// The start-up sequence: marks the data files, refuses a second instance,
// creates the store, the root window and the main window (handing the store to
// it) and runs the event loop; the three live in this sequence alone. Returns
// the process's exit status: 0 after a normal end or a refused second start,
// non-zero when the start-up failed.
int startup(int& argc, char** argv);

}  // namespace frontdesk
