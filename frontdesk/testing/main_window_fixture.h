// A main window on a store in temporary folders, for the frontdesk tests: a
// program folder holding the built template and icon, a per-user data root,
// the store, the root window and TavrinWindow, and a scripted
// prompter that answers its boxes.
#pragma once

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

#include "frontdesk/analysis_window.h"
#include "frontdesk/frontdesk.h"
#include "frontdesk/open_window.h"
#include "frontdesk/root_window.h"
#include "frontdesk/save_window.h"
#include "frontdesk/settings_window.h"
#include "frontdesk/tavrin_window.h"
#include "platform/testing/program_folder.h"
#include "platform/testing/scripted_prompter.h"
#include "tavrin_db/tavrin_db.h"
#include "timerkit/testing/fake_tick_clock.h"

struct MainWindowFixture {
    // The ticks' clock stands still unless a test moves it: a timer run from
    // the main window counts only the ticks the test runs, however slow it is.
    FakeTickClock tick_clock;
    ProgramFolderCopy folders;
    ScriptedPrompter prompter;
    std::unique_ptr<TavrinDb> db;
    RootWindow* root = nullptr;  // deleted in the destructor
    std::unique_ptr<TavrinWindow> window;

    // `setup` runs on the store before the main window is built (to add events
    // or change settings rows).
    explicit MainWindowFixture(const std::function<void(TavrinDb&)>& setup = {}) {
        db = std::make_unique<TavrinDb>();
        if (setup) setup(*db);
        root = new RootWindow;
        window = std::make_unique<TavrinWindow>(root, *db);
    }

    ~MainWindowFixture() {
        window.reset();
        delete root;
        db.reset();
    }

    TavrinWindow& w() { return *window; }

    // Runs SQL on the store's database file through a connection of its own: many
    // rows in one transaction, or a trigger that makes a statement fail for real.
    static void run_sql(const TavrinDb& db, const char* sql) { run_sql(db.database_path(), sql); }
    // The same on the database file `file`.
    static void run_sql(const std::filesystem::path& file, const char* sql) {
        sqlite3* conn = nullptr;
        char* error = nullptr;
        if (sqlite3_open(file.string().c_str(), &conn) != SQLITE_OK ||
            sqlite3_exec(conn, sql, nullptr, nullptr, &error) != SQLITE_OK)
            qFatal("run_sql: %s", error ? error : sqlite3_errmsg(conn));
        sqlite3_close(conn);
    }
};
