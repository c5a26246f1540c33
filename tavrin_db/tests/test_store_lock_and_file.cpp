// The store's lock wait and its file, against real SQLite files and a real
// lock of another process: without a lock wait every command fails at once,
// naming the lock, and changes nothing; a file removed, replaced or emptied
// under the open store is named as such.
#include <sqlite3.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <functional>

#include "tavrin_db/tavrin_db.h"
#include "tavrin_db/testing/database_lock_holder.h"
#include "tavrin_db/tests/store_on_empty_database.h"

namespace fs = std::filesystem;

Q_DECLARE_METATYPE(std::function<void(TavrinDb&)>)

namespace {

using Command = std::function<void(TavrinDb&)>;

// Every row of the three tables, through a connection of its own.
QString everything(const fs::path& file) {
    sqlite3* conn = nullptr;
    sqlite3_open(file.string().c_str(), &conn);
    QStringList out;
    for (const char* sql : {"SELECT * FROM tavrin ORDER BY id", "SELECT * FROM analysis ORDER BY id",
                            "SELECT * FROM settings ORDER BY id"}) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(conn, sql, -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)));
            out << row.join('|');
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(conn);
    return out.join(';');
}

// A store holding an event in "x", an analysis record and two settings.
void fill(TavrinDb& db) {
    db.add("A", 5, "x");
    db.add_analysis("15/12/2026", "A", 300, 331, 31);
    db.add_settings("selected_mode", "Count Down");
    db.add_settings("time_up_text", "Time Up");
}

// The failure's text, or "(none)" when `command` went through.
QString failure_of(TavrinDb& db, const Command& command) {
    try {
        command(db);
    } catch (const StoreError& failure) {
        return QString::fromUtf8(failure.what());
    }
    return "(none)";
}

}  // namespace

class TestStoreLockAndFile : public QObject {
    Q_OBJECT
  private slots:
    void commands_fail_at_once_without_lock_wait_data();
    void commands_fail_at_once_without_lock_wait();
    void lock_wait_comes_back();
    void changed_file_is_named_data();
    void changed_file_is_named();
};

// Every kind of command the main window and its windows give, while another
// process holds the lock and the store does not wait: SQLite's "database is
// locked" with the path and the end that names the lock, and nothing changed.
void TestStoreLockAndFile::commands_fail_at_once_without_lock_wait_data() {
    QTest::addColumn<Command>("command");
    QTest::newRow("add") << Command([](TavrinDb& db) { db.add("B", 3); });
    QTest::newRow("update") << Command([](TavrinDb& db) { db.update(1, "C", 4); });
    QTest::newRow("delete") << Command([](TavrinDb& db) { db.delete_(1); });
    QTest::newRow("save_all") << Command([](TavrinDb& db) { db.save_all("saved", {1}); });
    QTest::newRow("delete_category") << Command([](TavrinDb& db) { db.delete_category("x"); });
    QTest::newRow("update_settings") << Command(
        [](TavrinDb& db) { db.update_settings("selected_mode", "Up"); });
    QTest::newRow("update_settings_all") << Command([](TavrinDb& db) {
        db.update_settings_all({{"selected_mode", "Count Up"}, {"time_up_text", "OVER"}});
    });
    QTest::newRow("delete_analysis") << Command([](TavrinDb& db) { db.delete_analysis("15/12/2026"); });
    QTest::newRow("view") << Command([](TavrinDb& db) { db.view("x"); });
    QTest::newRow("load_categories") << Command([](TavrinDb& db) { db.load_categories(); });
    QTest::newRow("load_dates") << Command([](TavrinDb& db) { db.load_dates(); });
    QTest::newRow("view_analysis") << Command([](TavrinDb& db) { db.view_analysis("15/12/2026"); });
}

void TestStoreLockAndFile::commands_fail_at_once_without_lock_wait() {
    QFETCH(Command, command);
    StoreOnEmptyDatabase store;
    TavrinDb& db = *store.db;
    fill(db);
    const QString before = everything(db.database_path());
    db.set_lock_wait(TavrinDb::LockWait::none);
    DatabaseLockHolder holder;
    QString error;
    QVERIFY2(holder.hold(db.database_path(), 600, &error), qPrintable(error));
    QElapsedTimer taken;
    taken.start();
    const QString failure = failure_of(db, command);
    const qint64 ms = taken.elapsed();
    holder.end();
    qInfo("failed after %lld ms", static_cast<long long>(ms));
    QCOMPARE(failure, "database is locked (the database \"" +
                          QString::fromStdString(db.database_path().string()) + "\")" + TavrinDb::locked_now);
    // A command that waited would have taken at least the whole lock wait:
    // SQLite's busy handler sleeps that long before it gives up.
    QVERIFY2(ms < TavrinDb::lock_wait_ms, qPrintable(QString("the command took %1 ms").arg(ms)));
    QCOMPARE(everything(db.database_path()), before);
}

// Back to normal, a command waits for a short lock again and goes through;
// its failure after the wait does not claim that no command waits.
void TestStoreLockAndFile::lock_wait_comes_back() {
    StoreOnEmptyDatabase store;
    TavrinDb& db = *store.db;
    db.set_lock_wait(TavrinDb::LockWait::none);
    db.set_lock_wait(TavrinDb::LockWait::normal);
    QCOMPARE(db.lock_wait(), TavrinDb::LockWait::normal);
    DatabaseLockHolder holder;
    QString error;
    QVERIFY2(holder.hold(db.database_path(), 1, &error), qPrintable(error));
    QCOMPARE(failure_of(db, [](TavrinDb& store_db) { store_db.add("B", 3); }), QString("(none)"));
    QVERIFY2(holder.let_go(), "the sqlite3 shell did not hold its lock to the end");
    QCOMPARE(db.view().size(), 1);

    QVERIFY2(holder.hold(db.database_path(), 600, &error), qPrintable(error));
    const QString failure = failure_of(db, [](TavrinDb& store_db) { store_db.add("C", 3); });
    holder.end();
    QCOMPARE(failure, "database is locked (the database \"" +
                          QString::fromStdString(db.database_path().string()) + "\")");
}

// The file at the database's path removed, replaced (by a copy of the
// database itself, and by a file that is none) or emptied while the store is
// open: the store says so, and a write's failure and the kept record's reason
// name the path and what became of the file.
void TestStoreLockAndFile::changed_file_is_named_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("said");
    QTest::newRow("untouched") << "none" << QString();
    QTest::newRow("removed") << "remove"
                             << "it was removed or moved away";
    QTest::newRow("replaced by a copy") << "copy"
                                        << "another file stands at its path";
    QTest::newRow("replaced by another file") << "other"
                                              << "another file stands at its path";
    QTest::newRow("emptied") << "truncate"
                             << "it was emptied (0 bytes)";
}

void TestStoreLockAndFile::changed_file_is_named() {
    QFETCH(QString, change);
    QFETCH(QString, said);
    StoreOnEmptyDatabase store;
    TavrinDb& db = *store.db;
    fill(db);
    const fs::path path = db.database_path();
    const fs::path beside = path.string() + ".new";
    if (change == "remove") {
        fs::remove(path);
    } else if (change == "copy" || change == "other") {
        if (change == "copy")
            fs::copy_file(path, beside);
        else
            QFile(QString::fromStdString(beside.string())).open(QIODevice::WriteOnly);
        fs::rename(beside, path);
    } else if (change == "truncate") {
        fs::resize_file(path, 0);
    }
    QCOMPARE(QString::fromStdString(db.file_change()), said);

    const QString failure = failure_of(db, [](TavrinDb& store_db) { store_db.add("B", 3); });
    db.add_analysis_soon("16/12/2026", "B", 60, 61, 1);
    if (said.isEmpty()) {
        QCOMPARE(failure, QString("(none)"));
        QCOMPARE(db.kept_count(), 0);
        return;
    }
    const QString named = "The database \"" + QString::fromStdString(path.string()) +
                          "\" is no longer the file the program opened: " + said;
    // Emptied, the file is still the one the program opened: only a database
    // written into it again takes anything.
    const QString until = change == "truncate" ? "a database is written into that same file again"
                                               : "the file the program opened is back at its path";
    QVERIFY2(
        failure.startsWith(named + " (") && failure.endsWith("). Nothing is stored there until " + until),
        qPrintable(failure));
    QCOMPARE(db.kept_count(), 1);
    QCOMPARE(QString::fromStdString(db.kept_reason()),
             "the database \"" + QString::fromStdString(path.string()) +
                 "\" is no longer the file the program opened: " + said);
}

QTEST_GUILESS_MAIN(TestStoreLockAndFile)
#include "test_store_lock_and_file.moc"
