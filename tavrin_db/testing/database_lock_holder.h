// Another process holding the write lock of an SQLite database: the sqlite3
// shell inside an exclusive transaction for a number of seconds, for the tests
// of the store and of the timers that write to it.
#pragma once

#include <sqlite3.h>

#include <QDeadlineTimer>
#include <QString>
#include <QThread>
#include <filesystem>

#include "platform/testing/child_process.h"

// True while another connection holds a lock that keeps every writer out: a
// connection of its own, which does not wait, cannot begin a write.
inline bool write_lock_held(const std::filesystem::path& database) {
    sqlite3* conn = nullptr;
    int rc = sqlite3_open_v2(database.c_str(), &conn, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_exec(conn, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) sqlite3_exec(conn, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close(conn);
    return rc == SQLITE_BUSY;
}

class DatabaseLockHolder {
  public:
    // Starts the holder, which keeps the lock `seconds` from the moment it
    // takes it; returns once the lock is held, or false with `error` set.
    // `begin` takes the lock: BEGIN EXCLUSIVE keeps readers out as well,
    // BEGIN IMMEDIATE only writers.
    bool hold(const std::filesystem::path& database, int seconds, QString* error,
              const QString& begin = "BEGIN EXCLUSIVE") {
        const QString file = QString::fromStdString(database.string());
        // The shell waits for the probe below, which takes a lock for a moment.
        if (!holder_.start(
                "sqlite3",
                {file, ".timeout 30000", begin + ";", QString(".shell sleep %1").arg(seconds), "COMMIT;"},
                error))
            return false;
        const QDeadlineTimer deadline(60000);
        while (!write_lock_held(database)) {
            if (!holder_.running() || deadline.hasExpired()) {
                *error = "the sqlite3 shell took no lock on " + file + ": " +
                         QString::fromUtf8(holder_.process().readAllStandardError());
                return false;
            }
            QThread::msleep(5);
        }
        return true;
    }

    // Waits for the holder to commit and end; true when it did so cleanly,
    // which shows that it held the lock to the end of its time.
    bool let_go() {
        QProcess& process = holder_.process();
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

    // Ends the holder at once; the lock goes with its process.
    void end() { holder_.stop(); }

  private:
    ChildDaemon holder_;
};
