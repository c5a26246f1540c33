// The template database of the program folder, made from the checked-in SQL
// script.
#include <sqlite3.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "datagen.h"

namespace datagen {

namespace {

std::string read_text(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    // Read in binary so that sqlite3_exec gets the script's bytes unchanged.
    if (!file) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void remove_quietly(const std::filesystem::path& path) {
    std::error_code ignored;
    // Errors, an absent file among them, are ignored.
    std::filesystem::remove(path, ignored);
}

}  // namespace

void make_database(const std::filesystem::path& script, const std::filesystem::path& path) {
    const std::string sql = read_text(script);
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    const std::filesystem::path temporary = temporary_path(path);
    std::filesystem::path journal = temporary;
    journal += "-journal";
    // SQLite names its rollback journal after the database file plus -journal; both leftovers of
    // an earlier run are removed so the script runs on a new, empty database.
    remove_quietly(temporary);
    remove_quietly(journal);

    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(temporary.string().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::string error;
    if (rc == SQLITE_OK) {
        char* message = nullptr;
        rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
        // sqlite3_exec stops at the first failing statement; the message is SQLite's and is freed
        // with sqlite3_free, which also takes null.
        if (rc != SQLITE_OK) error = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
    } else {
        // A failed open may still hand back a handle holding the message; without one only the
        // code's text is left.
        error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    }
    // Close runs on every path, also after a failed open; its failure is reported only when
    // nothing failed before, so the first error wins.
    if (sqlite3_close(db) != SQLITE_OK && error.empty()) error = "cannot close the database";
    if (!error.empty()) {
        remove_quietly(temporary);
        remove_quietly(journal);
        throw std::runtime_error(script.string() + ": " + error);
    }
    std::filesystem::rename(temporary, path);
}

}  // namespace datagen
