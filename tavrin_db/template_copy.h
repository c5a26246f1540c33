// The first-start copy of the template database into the per-user folder: a
// database file appears at the target only complete and checked, or not at all.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>

namespace tavrin_db {

// The number of settings rows that a usable template carries.
constexpr int template_settings_rows = 11;

// Copies `source` to `target`: the bytes go to a temporary file beside the
// target, which is flushed to disk, checked (its size equals the source's, and
// SQLite, reading its bytes back from the disk, finds the settings rows in
// them) and only then renamed into place; the folder is flushed after the
// rename. On any failure the temporary file is removed, nothing stands at
// `target`, and a StoreError names the cause and what it concerns: the
// template when its contents are not a usable database, else the folder.
// Whether SQLite opens the file at `target` is left to the store's own open,
// which names the database when it cannot.
void copy_template(const std::filesystem::path& source, const std::filesystem::path& target);

// The write that the copy uses for its bytes: write(2) on the copy's
// descriptor, on Linux. A test puts a failing one in its place to stand for a
// full disk (setting errno); nullptr restores the system's.
using CopyWrite = ssize_t (*)(int fd, const void* data, std::size_t size);
void set_copy_write(CopyWrite write);

}  // namespace tavrin_db
