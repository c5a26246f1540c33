// The event store's operations on its SQLite connection, and the analysis
// records it keeps until the database takes them.
#include "tavrin_db/tavrin_db.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <variant>

#include "platform/data_root.h"
#include "platform/staged_file.h"
#include "tavrin_db/template_copy.h"

namespace fs = std::filesystem;

using Value = std::variant<qint64, QString>;

namespace {

// Whether SQLite's result code says that another connection holds the database.
bool held_by_another(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// What became of the database file, in words: empty for none.
std::string in_words(TavrinDb::FileChange change) {
    switch (change) {
        case TavrinDb::FileChange::none:
            break;
        case TavrinDb::FileChange::removed:
            return "it was removed or moved away";
        case TavrinDb::FileChange::replaced:
            return "another file stands at its path";
        case TavrinDb::FileChange::emptied:
            return "it was emptied (0 bytes)";
    }
    return {};
}

// SQLite's reason for the failure that `conn` just had. SQLite calls every
// failure of a read or write of its files "disk I/O error"; the system's
// reason follows it there, as the system tells it (a file made immutable:
// "disk I/O error: Operation not permitted").
std::string sqlite_reason(sqlite3* conn) {
    std::string message = sqlite3_errmsg(conn);
    const int system_error = sqlite3_system_errno(conn);
    if ((sqlite3_extended_errcode(conn) & 0xff) == SQLITE_IOERR && system_error != 0)
        message +=
            ": " + platform::system_side::reason(std::error_code(system_error, std::system_category()));
    return message;
}

}  // namespace

bool StoreError::held_elsewhere() const { return held_by_another(code_); }

// One statement on the store's connection: prepared, bound in placeholder
// order, stepped to the end and finalised before the operation returns.
class Statement {
  public:
    Statement(TavrinDb& db, const char* sql, std::initializer_list<Value> values) : db_(db) {
        if (sqlite3_prepare_v2(db_.conn, sql, -1, &stmt_, nullptr) != SQLITE_OK) fail();
        // A failed bind throws from the constructor, so no destructor runs:
        // the statement is finalised here, after fail() has read the message.
        try {
            int index = 1;
            for (const Value& value : values) {
                int rc;
                if (const qint64* number = std::get_if<qint64>(&value)) {
                    rc = sqlite3_bind_int64(stmt_, index, *number);
                } else {
                    const QByteArray text = std::get<QString>(value).toUtf8();
                    rc = sqlite3_bind_text64(stmt_, index, text.constData(),
                                             static_cast<sqlite3_uint64>(text.size()), SQLITE_TRANSIENT,
                                             SQLITE_UTF8);
                }
                if (rc != SQLITE_OK) fail();
                ++index;
            }
        } catch (...) {
            sqlite3_finalize(stmt_);
            throw;
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Steps once; true while a row is there to read.
    bool next() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        fail();
    }
    void run() {
        while (next()) {
        }
    }
    qint64 integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    QString text(int column) const {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        if (!bytes) return QString();
        return QString::fromUtf8(bytes, sqlite3_column_bytes(stmt_, column));
    }

  private:
    [[noreturn]] void fail() {
        const std::string message = sqlite_reason(db_.conn);
        const int code = sqlite3_extended_errcode(db_.conn);
        const std::string path = db_.path_.string();
        // A file that is no longer the database explains any failure on it
        // better than SQLite can.
        if (const TavrinDb::FileChange change = db_.file_change_kind(); change != TavrinDb::FileChange::none)
            throw StoreError("The database \"" + path + "\" is no longer the file the program opened: " +
                                 in_words(change) + " (" + message + "). Nothing is stored there until " +
                                 (change == TavrinDb::FileChange::emptied
                                      ? "a database is written into that same file again"
                                      : "the file the program opened is back at its path"),
                             message);
        std::string what = message + " (the database \"" + path + "\")";
        if (held_by_another(code) && db_.lock_wait_ == TavrinDb::LockWait::none) what += TavrinDb::locked_now;
        throw StoreError(what, message, code);
    }

    TavrinDb& db_;
    sqlite3_stmt* stmt_ = nullptr;
};

namespace {

// Why SQLite cannot open `file`, where that can be told for sure: the full
// path that SQLite would use (symbolic links resolved) is longer than it
// opens. SQLite keeps room within its path limit (the file system layer's
// mxPathname, 512 bytes on Linux) for the name of the database's journal, the
// path and "-journal", so the longest path it opens is 504 bytes here, as
// trying shows: 504 opens, 505 fails with "unable to open database file".
// Empty when the length is not the reason.
std::string path_beyond_sqlite(const fs::path& file) {
    const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    std::error_code error;
    const fs::path full = fs::weakly_canonical(fs::absolute(file, error), error);
    if (!vfs || error) return {};
    const std::size_t longest = static_cast<std::size_t>(vfs->mxPathname) - std::strlen("-journal");
    const std::size_t length = full.u8string().size();
    if (length <= longest) return {};
    return "; its path is " + std::to_string(length) +
           " bytes long, and SQLite opens no database whose path is longer than " + std::to_string(longest) +
           " bytes";
}

// Why the database cannot be written, as the system tells it.
std::string write_refusal(const fs::path& file) {
    const std::string refusal = platform::file_refusal(file);
    return refusal.empty() ? "SQLite opened it read-only" : refusal;
}

}  // namespace

std::optional<fs::path> TavrinDb::data_folder() {
    const auto root = platform::user_data_root();
    if (!root) return std::nullopt;
    return *root / folder_name;
}

TavrinDb::TavrinDb() {
    const auto found = data_folder();
    if (!found) throw StoreError(platform::no_data_root);
    const fs::path& folder = *found;
    std::error_code error;
    if (!fs::exists(fs::symlink_status(folder, error))) {
        if (const std::string problem = platform::make_private_folders(folder); !problem.empty())
            throw StoreError("Cannot create the folder \"" + folder.string() + "\": " + problem);
    }
    path_ = folder / database_name;
    // The start-up holds the instance lock on this folder by now, so no copy
    // of another process is in progress here.
    platform::remove_leftovers(path_);
    if (!fs::is_regular_file(path_, error)) tavrin_db::copy_template(template_name, path_);

    // Read and write or not at all: SQLite would quietly open a file it cannot
    // write read-only, and every later write would fail.
    if (sqlite3_open_v2(reinterpret_cast<const char*>(path_.u8string().c_str()), &conn, SQLITE_OPEN_READWRITE,
                        nullptr) != SQLITE_OK) {
        std::string message = conn ? sqlite3_errmsg(conn) : "out of memory";
        if (conn && sqlite3_errcode(conn) == SQLITE_CANTOPEN) message += path_beyond_sqlite(path_);
        sqlite3_close(conn);
        conn = nullptr;
        throw StoreError("Cannot open the database \"" + path_.string() + "\": " + message);
    }
    // Another process may hold a lock for a moment (a backup, the sqlite3
    // shell): wait for it rather than fail at once.
    sqlite3_busy_timeout(conn, lock_wait_ms);
    if (sqlite3_db_readonly(conn, "main") != 0) {
        sqlite3_close(conn);
        conn = nullptr;
        throw StoreError("The database \"" + path_.string() +
                         "\" cannot be written: " + write_refusal(path_));
    }
    try {
        Statement(*this,
                  "CREATE TABLE IF NOT EXISTS tavrin(id INTEGER PRIMARY KEY,title TEXT,time INTEGER,category "
                  "TEXT DEFAULT 'uncategorized')",
                  {})
            .run();
        Statement(
            *this,
            "CREATE TABLE IF NOT EXISTS analysis(id INTEGER PRIMARY KEY,date TEXT,title TEXT,time_given "
            "INTEGER,time_used INTEGER,extra_time INTEGER)",
            {})
            .run();
        Statement(
            *this,
            "CREATE TABLE IF NOT EXISTS settings(id INTEGER PRIMARY KEY,settings TEXT,settings_val TEXT)", {})
            .run();
    } catch (const StoreError& failure) {
        sqlite3_close(conn);
        conn = nullptr;
        throw StoreError("The database \"" + path_.string() + "\" cannot be used: " + failure.cause() +
                             TavrinDb::what_to_do_about(failure),
                         failure.cause(), failure.code());
    }
    // A write that is rolled back: the file itself may take writes and yet
    // SQLite cannot commit one, when the folder refuses its journal.
    if (sqlite3_exec(conn, "BEGIN;CREATE TABLE tavrin_write_check(x);ROLLBACK", nullptr, nullptr, nullptr) !=
        SQLITE_OK) {
        const std::string cause = sqlite_reason(conn);
        const int code = sqlite3_extended_errcode(conn);
        if (!sqlite3_get_autocommit(conn)) sqlite3_exec(conn, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(conn);
        conn = nullptr;
        std::string message = cause;
        if (held_by_another(code))
            message += TavrinDb::held_at_start;
        else if (const std::string refusal = platform::folder_refusal(folder); !refusal.empty())
            message += "; the folder \"" + folder.string() + "\" takes no new files: " + refusal;
        throw StoreError("The database \"" + path_.string() + "\" cannot be written: " + message, cause,
                         code);
    }
}

TavrinDb::~TavrinDb() {
    if (!conn) return;
    // The end after a signal comes here without the main window's last try.
    report_lost();
    sqlite3_close(conn);
}

std::string TavrinDb::lost_report() const {
    if (kept_.empty() || lost_reported_) return {};
    const bool one = kept_.size() == 1;
    std::string report = "Tavrin: " + std::to_string(kept_.size()) +
                         (one ? " analysis record" : " analysis records") +
                         " could not be stored in the database \"" + path_.string() + "\": " + kept_reason_ +
                         (one ? ". It is lost:\n" : ". They are lost:\n");
    for (const KeptRecord& record : kept_)
        report += "  " + record.date.toStdString() + " \"" + record.title.toStdString() + "\": time given " +
                  std::to_string(record.time_given) + " s, time used " + std::to_string(record.time_used) +
                  " s, extra time " + std::to_string(record.extra_time) + " s\n";
    return report;
}

void TavrinDb::report_lost() noexcept {
    if (lost_reported_) return;
    last_try();
    try {
        // Nothing goes unsaid: each record that is lost, with its values.
        const std::string report = lost_report();
        std::fputs(report.c_str(), stderr);
        std::fflush(stderr);
    } catch (...) {
    }
    lost_reported_ = true;
    lost_report_changed();
}

void TavrinDb::lost_report_changed() noexcept {
    try {
        std::string report = lost_report();
        if (report == last_lost_report_) return;
        last_lost_report_ = std::move(report);
        if (lost_report_handler) lost_report_handler(last_lost_report_);
    } catch (...) {
    }
}

// A statement outside save_all's and update_settings_all's transactions runs
// in SQLite's autocommit mode: a write is committed by the time its step
// returns, and a write that fails has stored nothing. Those two commit all
// their statements at once or, rolled back, none.

namespace {

int wait_ms(TavrinDb::LockWait wait) { return wait == TavrinDb::LockWait::none ? 0 : TavrinDb::lock_wait_ms; }

// The connection's lock wait set to `ms` for one try, and back to the
// store's own when it goes.
class TryWait {
  public:
    TryWait(sqlite3* conn, int ms, TavrinDb::LockWait own)
        : conn_(ms != wait_ms(own) ? conn : nullptr), own_(own) {
        if (conn_) sqlite3_busy_timeout(conn_, ms);
    }
    ~TryWait() {
        if (conn_) sqlite3_busy_timeout(conn_, wait_ms(own_));
    }
    TryWait(const TryWait&) = delete;
    TryWait& operator=(const TryWait&) = delete;

  private:
    sqlite3* conn_;
    TavrinDb::LockWait own_;
};

// One write of the store, any but add_analysis: the kept
// records first, where the store takes them without waiting, then the write's
// own statement; once the store has taken that, the kept records again.
template <typename Write>
void after_kept(TavrinDb& db, Write&& write) {
    db.store_kept(TavrinDb::LockWait::none);
    write();
    if (db.kept_count() > 0) db.store_kept(TavrinDb::LockWait::none);
}

void run_write(TavrinDb& db, const char* sql, std::initializer_list<Value> values) {
    after_kept(db, [&] { Statement(db, sql, values).run(); });
}

// One write of several statements, in one transaction: every statement of
// `body` is stored, or none is and the first failure is raised. The kept
// records go before the transaction begins, never inside it: a rollback would
// take them with it once they are no longer kept.
template <typename Body>
void transaction(TavrinDb& db, sqlite3* conn, Body&& body) {
    after_kept(db, [&] {
        Statement(db, "BEGIN", {}).run();
        try {
            body();
            Statement(db, "COMMIT", {}).run();
        } catch (const StoreError&) {
            // Some failures end the transaction themselves; roll back what is left.
            if (!sqlite3_get_autocommit(conn)) sqlite3_exec(conn, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    });
}

// The one statement that stores a setting's value, for update_settings and
// update_settings_all alike.
const char* const update_setting_sql = "UPDATE settings SET settings_val=? WHERE settings=?";

// The one statement that stores an analysis record, for add_analysis and the
// kept records alike.
void insert_analysis(TavrinDb& db, const QString& date, const QString& title, qint64 time_given,
                     qint64 time_used, qint64 extra_time) {
    Statement(db, "INSERT INTO analysis VALUES(NULL,?,?,?,?,?)",
              {date, title, time_given, time_used, extra_time})
        .run();
}

}  // namespace

void TavrinDb::add(const QString& title, qint64 time, const QString& category) {
    run_write(*this, "INSERT INTO tavrin VALUES(NULL,?,?,?)", {title, time, category});
}

namespace {

QList<EventRow> event_rows(Statement& statement) {
    QList<EventRow> rows;
    while (statement.next())
        rows.append({statement.integer(0), statement.text(1), statement.integer(2), statement.text(3)});
    return rows;
}

QList<QString> first_column(Statement& statement) {
    QList<QString> rows;
    while (statement.next()) rows.append(statement.text(0));
    return rows;
}

}  // namespace

QList<EventRow> TavrinDb::view(const QString& category) {
    Statement statement(*this, "SELECT * FROM tavrin WHERE category=?", {category});
    return event_rows(statement);
}

QList<EventRow> TavrinDb::search(const QString& title, qint64 time) {
    Statement statement(*this, "SELECT * FROM tavrin WHERE title=? OR time=?", {title, time});
    return event_rows(statement);
}

void TavrinDb::delete_category(const QString& category) {
    run_write(*this, "DELETE FROM tavrin WHERE category=?", {category});
}

void TavrinDb::deleteAll() { run_write(*this, "DELETE FROM tavrin", {}); }

void TavrinDb::delete_(qint64 id) { run_write(*this, "DELETE FROM tavrin WHERE id=?", {id}); }

void TavrinDb::update(qint64 id, const QString& title, qint64 time) {
    run_write(*this, "UPDATE tavrin SET title=?, time=? WHERE id=?", {title, time, id});
}

void TavrinDb::save(const QString& category, qint64 id) {
    run_write(*this, "UPDATE tavrin SET category=? WHERE id=?", {category, id});
}

void TavrinDb::save_all(const QString& category, const QList<qint64>& ids) {
    transaction(*this, conn, [&] {
        for (const qint64 id : ids)
            Statement(*this, "UPDATE tavrin SET category=? WHERE id=?", {category, id}).run();
    });
}

QList<QString> TavrinDb::load_categories() {
    Statement statement(*this, "SELECT DISTINCT category FROM tavrin ORDER BY category", {});
    return first_column(statement);
}

void TavrinDb::add_analysis(const QString& date, const QString& title, qint64 time_given, qint64 time_used,
                            qint64 extra_time) {
    // The kept records are older than this one: they are given the time that
    // its own statement would wait, so that they stay ahead of it. Those that
    // remain keep it from being stored ahead of them.
    if (store_kept(LockWait::normal) > 0)
        throw StoreError(kept_reason_ + " (the database \"" + path_.string() +
                             "\": an older analysis record kept could not be stored ahead of this one)",
                         kept_reason_);
    insert_analysis(*this, date, title, time_given, time_used, extra_time);
}

void TavrinDb::delete_analysis(const QString& date) {
    // Records kept from before the deletion are deleted with it when they
    // carry that date, as they would have been had they been stored in time.
    run_write(*this, "DELETE FROM analysis WHERE date=?", {date});
}

void TavrinDb::add_analysis_soon(const QString& date, const QString& title, qint64 time_given,
                                 qint64 time_used, qint64 extra_time) noexcept {
    try {
        kept_.push_back({date, title, time_given, time_used, extra_time, {}});
    } catch (...) {
        std::fprintf(stderr, "Tavrin: no memory left to keep the analysis record of \"%s\": it is lost\n",
                     qUtf8Printable(title));
        return;
    }
    store_kept(LockWait::none);
    lost_report_changed();
}

qsizetype TavrinDb::store_kept(LockWait wait) noexcept {
    if (last_try_made_) return kept_count();
    return try_kept(wait == LockWait::none ? 0 : wait_ms(lock_wait_));
}

qsizetype TavrinDb::last_try() noexcept {
    if (last_try_made_) return kept_count();
    last_try_made_ = true;
    return try_kept(lock_wait_ms);
}

qsizetype TavrinDb::try_kept(int ms) noexcept {
    if (kept_.empty()) return 0;
    const TryWait one_try(conn, ms, lock_wait_);
    while (!kept_.empty()) {
        const KeptRecord& record = kept_.front();
        try {
            insert_analysis(*this, record.date, record.title, record.time_given, record.time_used,
                            record.extra_time);
        } catch (const std::exception& failure) {
            // The insert stored nothing: the record stays at the front, and
            // the ones behind it wait for it, kept for the same reason.
            try {
                const auto* store_failure = dynamic_cast<const StoreError*>(&failure);
                const std::string change = file_change();
                kept_reason_ = !change.empty() ? "the database \"" + path_.string() +
                                                     "\" is no longer the file the program opened: " + change
                               : store_failure && !store_failure->cause().empty()
                                   ? store_failure->cause()
                                   : std::string(failure.what());
                for (KeptRecord& waiting : kept_) waiting.reason = kept_reason_;
            } catch (...) {
            }
            break;
        }
        kept_.pop_front();  // stored and committed: it leaves the queue, and cannot fail to
    }
    lost_report_changed();
    return kept_count();
}

QList<AnalysisRow> TavrinDb::view_analysis(const QString& date) {
    Statement statement(*this, "SELECT * FROM analysis WHERE date=?", {date});
    QList<AnalysisRow> rows;
    while (statement.next())
        rows.append({statement.integer(0), statement.text(1), statement.text(2), statement.integer(3),
                     statement.integer(4), statement.integer(5)});
    return rows;
}

QList<QString> TavrinDb::load_dates() {
    Statement statement(*this, "SELECT DISTINCT date FROM analysis", {});
    return first_column(statement);
}

void TavrinDb::add_settings(const QString& settings, const QString& value) {
    run_write(*this, "INSERT INTO settings VALUES(NULL,?,?)", {settings, value});
}

QList<SettingsRow> TavrinDb::view_settings() {
    Statement statement(*this, "SELECT * FROM settings", {});
    QList<SettingsRow> rows;
    while (statement.next()) rows.append({statement.integer(0), statement.text(1), statement.text(2)});
    return rows;
}

void TavrinDb::update_settings(const QString& settings, const QString& value) {
    run_write(*this, update_setting_sql, {value, settings});
}

void TavrinDb::update_settings_all(const QList<std::pair<QString, QString>>& values) {
    transaction(*this, conn, [&] {
        for (const auto& [settings, value] : values)
            Statement(*this, update_setting_sql, {value, settings}).run();
    });
}

void TavrinDb::set_lock_wait(LockWait wait) {
    lock_wait_ = wait;
    if (conn) sqlite3_busy_timeout(conn, wait_ms(wait));
}

TavrinDb::FileChange TavrinDb::file_change_kind() const {
    if (!conn) return FileChange::none;
    std::error_code error;
    const fs::file_status status = fs::status(path_, error);
    if (status.type() == fs::file_type::not_found) return FileChange::removed;
    // SQLite's own test: the file at the path is not the one its connection
    // holds open (another inode).
    int moved = 0;
    if (sqlite3_file_control(conn, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0)
        return FileChange::replaced;
    if (fs::is_regular_file(status) && fs::file_size(path_, error) == 0 && !error) return FileChange::emptied;
    return FileChange::none;
}

std::string TavrinDb::file_change() const { return in_words(file_change_kind()); }
