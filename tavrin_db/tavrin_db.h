// TavrinDb, the event store: one SQLite connection on the per-user database,
// every write committed before it returns (save_all and update_settings_all
// as one transaction of several statements, the others as one statement).
#pragma once

#include <QList>
#include <QString>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "tavrin_version.h"

struct sqlite3;

// A failure of the store, carrying SQLite's message and result code and
// naming the file or folder concerned.
class StoreError : public std::runtime_error {
  public:
    explicit StoreError(const std::string& what, std::string cause = {}, int code = 0)
        : std::runtime_error(what), cause_(std::move(cause)), code_(code) {}
    // SQLite's own message, when the failure came from a statement.
    const std::string& cause() const { return cause_; }
    // SQLite's extended result code, when SQLite's failure is the reason; else 0.
    int code() const { return code_; }
    // Whether another connection held the database (SQLITE_BUSY or
    // SQLITE_LOCKED, whatever the extended code): nothing wrong with the file.
    bool held_elsewhere() const;

  private:
    std::string cause_;
    int code_ = 0;
};

// A row of the events table `tavrin`, fields in column order.
struct EventRow {
    qint64 id = 0;
    QString title;
    qint64 time = 0;  // whole minutes
    QString category;
};

// A row of the table `analysis`, fields in column order; times in seconds.
struct AnalysisRow {
    qint64 id = 0;
    QString date;  // "%d/%m/%Y"
    QString title;
    qint64 time_given = 0;
    qint64 time_used = 0;
    qint64 extra_time = 0;
};

// An analysis record that the store has not taken yet: its five values as
// add_analysis takes them, and why it is kept: SQLite's message of the last
// attempt that failed (a record behind the one that failed waits for it).
struct KeptRecord {
    QString date;
    QString title;
    qint64 time_given = 0;
    qint64 time_used = 0;
    qint64 extra_time = 0;
    std::string reason;
};

// A row of the table `settings`, fields in column order. A NULL value reads
// back as a null QString.
struct SettingsRow {
    qint64 id = 0;
    QString settings;
    QString settings_val;
};

class TavrinDb {
  public:
    // The per-user folder's name inside the data root, and the database's.
    static constexpr const char* folder_name = "tavrin V" TAVRIN_VERSION;
    static constexpr const char* database_name = "tavrindb.db";
    // The template, relative to the working folder (the program folder).
    static constexpr const char* template_name = "tavrindb.db";
    // Ends the report of a database file that the program cannot use: the
    // program itself never replaces or repairs it. This and the other texts
    // that end a report below end it, full stop included: nothing follows.
    static constexpr const char* what_to_do =
        ". Move the file away (or put back a copy that works) and start again: without it the program "
        "starts from the template.";
    // Ends the report of a start that found the database held by another
    // program: the file is sound, and the lock goes with that program.
    static constexpr const char* held_at_start =
        ". Another program is using the database: close that program and start again. The file is left as "
        "it is.";
    // How the report of a failure at start-up on the opened database ends:
    // held_at_start when another program held it, else what_to_do.
    static const char* what_to_do_about(const StoreError& failure) {
        return failure.held_elsewhere() ? held_at_start : what_to_do;
    }

    // How long a statement waits for a lock that another connection holds
    // before it fails with "database is locked".
    static constexpr int lock_wait_ms = 5000;

    // Whether a statement waits for a lock of another connection: not at all,
    // or lock_wait_ms.
    enum class LockWait { none, normal };

    // Ends the report of a command that found the database locked while the
    // store does not wait (a timer runs): the command changed nothing.
    static constexpr const char* locked_now =
        ": another program holds the database's lock, and while a timer runs no command waits for it. "
        "Nothing was changed; try again once the other program lets the database go.";

    // The per-user folder: the data root and folder_name; nothing when the
    // environment names no data root.
    static std::optional<std::filesystem::path> data_folder();

    // Finds or creates the per-user folder (its owner's alone), removes what a
    // first-start copy killed part-way left behind, copies the template on a first
    // start, opens the database and creates the three tables where missing.
    // Throws StoreError on failure, leaving existing files as they were.
    TavrinDb();
    // Reports the records lost (report_lost) unless that was done before,
    // and closes the connection.
    ~TavrinDb();
    TavrinDb(const TavrinDb&) = delete;
    TavrinDb& operator=(const TavrinDb&) = delete;

    // The database file this store opened.
    const std::filesystem::path& database_path() const { return path_; }

    // How every statement waits for a lock of another connection from now
    // on: normal from the start. The main window sets none while a timer
    // runs, so that no command holds the timer up.
    void set_lock_wait(LockWait wait);
    LockWait lock_wait() const { return lock_wait_; }

    // What became of the file at database_path(): none while it is the
    // database this store opened; else it was removed (or moved away),
    // another file stands in its place, or it was emptied in place. Removed
    // or replaced, the store stores nothing there again unless the file it
    // opened comes back to the path; emptied, the file is still the one it
    // opened but holds no tables, and the store makes none: nothing is stored
    // there unless a database is written into that same file again.
    enum class FileChange { none, removed, replaced, emptied };
    FileChange file_change_kind() const;
    // The same in words: empty for none.
    std::string file_change() const;

    void add(const QString& title, qint64 time, const QString& category = "uncategorized");
    QList<EventRow> view(const QString& category = "uncategorized");
    QList<EventRow> search(const QString& title, qint64 time);
    void delete_category(const QString& category);
    void deleteAll();
    void delete_(qint64 id);  // the operation `delete`; C++ reserves the word
    void update(qint64 id, const QString& title, qint64 time);
    void save(const QString& category, qint64 id);
    // `save` for every id, in one transaction: either every event takes the
    // category or, when one statement fails, none does and the failure is
    // raised as a StoreError.
    void save_all(const QString& category, const QList<qint64>& ids);
    QList<QString> load_categories();
    void add_analysis(const QString& date, const QString& title, qint64 time_given, qint64 time_used,
                      qint64 extra_time);
    void delete_analysis(const QString& date);
    QList<AnalysisRow> view_analysis(const QString& date);
    QList<QString> load_dates();
    void add_settings(const QString& settings, const QString& value);
    QList<SettingsRow> view_settings();
    void update_settings(const QString& settings, const QString& value);
    // `update_settings` for every pair of key and value, in one transaction:
    // either every setting is stored or, when one statement fails, none is
    // and the failure is raised as a StoreError.
    void update_settings_all(const QList<std::pair<QString, QString>>& values);

    // ---- analysis records kept until the store takes them ----
    // Every write above first tries to store the kept records without waiting
    // (add_analysis waits for them as for its own record, so that they stay
    // ahead of it) and, once its own statement is stored, tries again: until
    // the last try, the kept records are stored at the store's next write at
    // the latest. A failure there keeps them and does not stop the write, but
    // for add_analysis: while kept records remain it stores nothing and raises
    // their failure as a StoreError.

    // What the timer uses: the record is stored now when the store takes it
    // without waiting for a lock, else kept, behind the records kept before,
    // with SQLite's message. Never throws, never waits. The kept records are
    // stored from the front, and the first that fails keeps itself and all
    // behind it: they are stored in the order in which they were made, and
    // none twice (a failed insert stores nothing).
    void add_analysis_soon(const QString& date, const QString& title, qint64 time_given, qint64 time_used,
                           qint64 extra_time) noexcept;
    // Tries to store the kept records now, from the front, stopping at the
    // first failure; returns how many are still kept. Never throws. `normal`
    // waits as the store's lock wait says (not at all while it is none).
    // Once the last try is made, it tries nothing and returns how many are kept.
    qsizetype store_kept(LockWait wait) noexcept;
    // The last try at the kept records, made once, when the program closes:
    // as store_kept, waiting for a lock for lock_wait_ms whatever the lock
    // wait is. From then on nothing tries them again (store_kept, the writes,
    // the destructor): what is still kept is lost, and stays kept until the
    // destructor writes it to standard error, so that what the caller says of
    // the records after the last try stays true. Returns how many are still
    // kept; a second call tries nothing.
    qsizetype last_try() noexcept;
    bool last_try_made() const { return last_try_made_; }
    // Makes the last try (last_try) unless it was made before, then writes
    // each record still kept, with its values and the reason, to standard
    // error: once, the first call only. For the destructor, and for an end
    // that leaves it no time to run (the process's exit).
    void report_lost() noexcept;
    // What report_lost would write now: empty when nothing is kept, or once
    // it has been written.
    std::string lost_report() const;
    // Called with lost_report() each time it changes, from the store's own
    // calls (a record kept, stored, or kept for another reason; the report
    // written): the owner keeps it where an end cut short can still say it.
    // Set by the owner; a hook that throws is ignored.
    std::function<void(const std::string&)> lost_report_handler;
    // The records not stored yet, oldest first, and how many there are.
    QList<KeptRecord> kept_records() const { return {kept_.begin(), kept_.end()}; }
    qsizetype kept_count() const { return static_cast<qsizetype>(kept_.size()); }
    // SQLite's message of the last attempt that failed to store a kept
    // record, or, once the file at the database's path is no longer the
    // database, what became of it (file_change).
    const std::string& kept_reason() const { return kept_reason_; }

  private:
    friend class Statement;
    sqlite3* conn = nullptr;
    std::filesystem::path path_;
    LockWait lock_wait_ = LockWait::normal;
    // A deque: taking a stored record off the front cannot fail, so a record
    // is never stored and still kept.
    std::deque<KeptRecord> kept_;
    std::string kept_reason_;
    bool last_try_made_ = false;
    bool lost_reported_ = false;
    std::string last_lost_report_;  // as last handed to lost_report_handler

    // Hands lost_report() to the handler when it differs from the last.
    void lost_report_changed() noexcept;

    // One try at the kept records, from the front, each statement waiting
    // `ms` for a lock.
    qsizetype try_kept(int ms) noexcept;
};
