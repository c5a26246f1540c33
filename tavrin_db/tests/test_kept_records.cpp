// Analysis records that the store keeps while it cannot take them, against
// real SQLite files and a real lock of another process: kept in order with
// SQLite's message, stored at the next write or try, never twice, tried no
// more after the last try, never lost without a word.
#include <sqlite3.h>

#include <QtTest>
#include <filesystem>

#include "platform/testing/standard_error.h"
#include "tavrin_db/tavrin_db.h"
#include "tavrin_db/testing/database_lock_holder.h"
#include "tavrin_db/tests/store_on_empty_database.h"

namespace fs = std::filesystem;

namespace {

// A second connection on the store's file, as another program would hold it.
class Connection {
  public:
    explicit Connection(const fs::path& file) { sqlite3_open(file.string().c_str(), &conn_); }
    ~Connection() { sqlite3_close(conn_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(conn_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(conn_));
            sqlite3_free(error);
            QFAIL(qPrintable(message));
        }
    }

    // "id:title:given:used:extra" of every analysis record, in id order.
    QString records() {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(conn_,
                           "SELECT id, title, time_given, time_used, extra_time FROM analysis ORDER BY id",
                           -1, &stmt, nullptr);
        QStringList out;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            out << QString("%1:%2:%3:%4:%5")
                       .arg(sqlite3_column_int64(stmt, 0))
                       .arg(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)))
                       .arg(sqlite3_column_int64(stmt, 2))
                       .arg(sqlite3_column_int64(stmt, 3))
                       .arg(sqlite3_column_int64(stmt, 4));
        sqlite3_finalize(stmt);
        return out.join(' ');
    }

  private:
    sqlite3* conn_ = nullptr;
};

struct Store : StoreOnEmptyDatabase {
    fs::path database() const { return db->database_path(); }

    // A record of the run of 15/12/2026: `title`, 300 s given, `used` s used.
    void soon(const char* title, qint64 used = 331) {
        db->add_analysis_soon("15/12/2026", title, 300, used, 31);
    }
};

QString kept_titles(const TavrinDb& db) {
    QStringList titles;
    for (const KeptRecord& record : db.kept_records()) titles << record.title;
    return titles.join(' ');
}

// A trigger that refuses analysis records of one title (or every one, for
// "*"), as a damaged or full disk would refuse them.
QString refusing(const QString& title) {
    const QString when = title == "*" ? QString() : QString(" WHEN NEW.title = '%1'").arg(title);
    return "CREATE TRIGGER refuse BEFORE INSERT ON analysis" + when +
           " BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;";
}

}  // namespace

class TestKeptRecords : public QObject {
    Q_OBJECT

  private slots:
    void stored_at_once_when_the_store_takes_it() {
        Store store;
        store.soon("A");
        QCOMPARE(store.db->kept_count(), 0);
        QCOMPARE(Connection(store.database()).records(), QString("1:A:300:331:31"));
    }

    // Records kept under a write lock that another process holds, stored in
    // their order by whatever comes first once the lock is gone.
    void kept_under_a_lock_then_stored_data() {
        QTest::addColumn<QString>("then");
        QTest::addColumn<QString>("expected");
        const QString both = "1:A:300:331:31 2:B:300:200:31";
        QTest::newRow("the next add") << "add" << both;
        QTest::newRow("the next update_settings") << "update_settings" << both;
        QTest::newRow("the next delete_") << "delete_" << both;
        QTest::newRow("the next save_all") << "save_all" << both;
        QTest::newRow("the next add_analysis, behind them") << "add_analysis" << both + " 3:C:60:61:1";
        QTest::newRow("a try without waiting") << "try" << both;
        QTest::newRow("a try with the lock wait") << "try waiting" << both;
        QTest::newRow("the store's last try") << "destructor" << both;
    }
    void kept_under_a_lock_then_stored() {
        QFETCH(QString, then);
        QFETCH(QString, expected);
        Store store;
        const fs::path database = store.database();
        store.db->add("E", 5);
        DatabaseLockHolder holder;
        QString error;
        QVERIFY2(holder.hold(store.database(), 600, &error), qPrintable(error));
        store.soon("A");
        store.soon("B", 200);
        QCOMPARE(kept_titles(*store.db), QString("A B"));
        QCOMPARE(store.db->kept_reason(), std::string("database is locked"));
        QCOMPARE(store.db->kept_records().at(1).reason, std::string("database is locked"));
        QCOMPARE(store.db->kept_records().at(1).time_used, 200);
        QCOMPARE(store.db->store_kept(TavrinDb::LockWait::none), 2);  // still held: still kept
        holder.end();
        QVERIFY(!write_lock_held(store.database()));

        if (then == "add")
            store.db->add("F", 1);
        else if (then == "update_settings")
            store.db->update_settings("no such key", "x");
        else if (then == "delete_")
            store.db->delete_(42);
        else if (then == "save_all")
            store.db->save_all("saved", {1});
        else if (then == "add_analysis")
            store.db->add_analysis("15/12/2026", "C", 60, 61, 1);
        else if (then == "try")
            QCOMPARE(store.db->store_kept(TavrinDb::LockWait::none), 0);
        else if (then == "try waiting")
            QCOMPARE(store.db->store_kept(TavrinDb::LockWait::normal), 0);
        else
            store.db.reset();
        if (store.db) {
            QCOMPARE(store.db->kept_count(), 0);
            // Nothing is stored twice: later tries and writes find nothing kept.
            QCOMPARE(store.db->store_kept(TavrinDb::LockWait::none), 0);
            store.db->add("G", 1);
        }
        QCOMPARE(Connection(database).records(), expected);
    }

    // The keeping attempt does not wait: under a lock that goes before the
    // store's lock wait would end, the record is kept, not stored, and the
    // lock is still there when the call returns. Had it waited, the lock would
    // have gone within its wait and the record would be stored. The writes
    // after it wait for a lock again.
    void keeping_does_not_wait_and_writes_wait_again() {
        static_assert(TavrinDb::lock_wait_ms >= 2000);
        Store store;
        DatabaseLockHolder holder;
        QString error;
        QVERIFY2(holder.hold(store.database(), TavrinDb::lock_wait_ms / 1000 - 1, &error), qPrintable(error));
        store.soon("A");
        QVERIFY(write_lock_held(store.database()));
        QCOMPARE(kept_titles(*store.db), QString("A"));
        QVERIFY2(holder.let_go(), "the sqlite3 shell did not hold its lock to the end");

        QVERIFY2(holder.hold(store.database(), 1, &error), qPrintable(error));
        try {
            store.db->add("E", 5);  // waits for the lock, then stores the kept record too
        } catch (const StoreError& failure) {
            QFAIL(failure.what());
        }
        QVERIFY2(holder.let_go(), "the sqlite3 shell did not hold its lock to the end");
        QCOMPARE(store.db->kept_count(), 0);
        QCOMPARE(Connection(store.database()).records(), QString("1:A:300:331:31"));
    }

    // With records kept, a new one goes behind them even when the store would
    // take it: the records are stored in the order in which they were made.
    void a_new_record_goes_behind_the_kept_ones() {
        Store store;
        Connection other(store.database());
        other.exec(refusing("A").toUtf8().constData());
        store.soon("A");
        store.soon("B");
        QCOMPARE(kept_titles(*store.db), QString("A B"));
        QCOMPARE(store.db->kept_reason(), std::string("disk I/O error"));
        QCOMPARE(other.records(), QString());
        other.exec("DROP TRIGGER refuse");
        QCOMPARE(store.db->store_kept(TavrinDb::LockWait::none), 0);
        QCOMPARE(other.records(), QString("1:A:300:331:31 2:B:300:331:31"));
    }

    // A try that stores some records and fails at the next: the stored ones
    // leave the queue, the rest stay in order, and no retry stores one twice.
    void a_partial_failure_stores_none_twice() {
        Store store;
        Connection other(store.database());
        DatabaseLockHolder holder;
        QString error;
        QVERIFY2(holder.hold(store.database(), 600, &error), qPrintable(error));
        store.soon("A");
        store.soon("B");
        store.soon("C");
        holder.end();
        other.exec(refusing("B").toUtf8().constData());
        QCOMPARE(store.db->store_kept(TavrinDb::LockWait::none), 2);
        QCOMPARE(kept_titles(*store.db), QString("B C"));
        QCOMPARE(store.db->kept_reason(), std::string("disk I/O error"));
        QCOMPARE(store.db->kept_records().at(0).reason, std::string("disk I/O error"));
        QCOMPARE(store.db->store_kept(TavrinDb::LockWait::normal), 2);
        store.db->add("E", 5);  // a write goes on while the kept records fail
        QCOMPARE(store.db->view("uncategorized").size(), 1);
        QCOMPARE(other.records(), QString("1:A:300:331:31"));
        other.exec("DROP TRIGGER refuse");
        QCOMPARE(store.db->store_kept(TavrinDb::LockWait::none), 0);
        QCOMPARE(store.db->store_kept(TavrinDb::LockWait::none), 0);
        QCOMPARE(other.records(), QString("1:A:300:331:31 2:B:300:331:31 3:C:300:331:31"));
    }

    // The kept records go before save_all's transaction, not inside it: a
    // save that fails and is rolled back takes none of them with it.
    void a_failing_save_all_takes_no_kept_record_with_it() {
        Store store;
        Connection other(store.database());
        store.db->add("E", 5);
        other.exec(refusing("A").toUtf8().constData());
        store.soon("A");
        other.exec("DROP TRIGGER refuse");
        other.exec(
            "CREATE TRIGGER fail_save BEFORE UPDATE OF category ON tavrin BEGIN SELECT RAISE(ABORT, 'disk "
            "I/O "
            "error'); END;");
        QVERIFY_THROWS_EXCEPTION(StoreError, store.db->save_all("morning", {1}));
        QCOMPARE(store.db->kept_count(), 0);
        QCOMPARE(other.records(), QString("1:A:300:331:31"));
        QCOMPARE(store.db->view("uncategorized").size(), 1);
    }

    // add_analysis raises its failure, and while kept records cannot be
    // stored it stores nothing, even when the store would take its own
    // record: the records kept before it stay kept and ahead of it.
    void add_analysis_still_raises_data() {
        QTest::addColumn<QString>("refused");
        QTest::newRow("every record refused") << "*";
        QTest::newRow("only the kept record refused") << "A";
    }

    void add_analysis_still_raises() {
        QFETCH(QString, refused);
        Store store;
        Connection other(store.database());
        other.exec(refusing(refused).toUtf8().constData());
        store.soon("A");
        QVERIFY_THROWS_EXCEPTION(StoreError, store.db->add_analysis("15/12/2026", "C", 60, 61, 1));
        QCOMPARE(kept_titles(*store.db), QString("A"));
        QCOMPARE(other.records(), QString());
        other.exec("DROP TRIGGER refuse");
        store.db->add_analysis("15/12/2026", "C", 60, 61, 1);
        QCOMPARE(other.records(), QString("1:A:300:331:31 2:C:60:61:1"));
    }

    // The last try waits for a lock for lock_wait_ms, also while no command
    // waits, and is the only one: records it could not store stay kept once
    // the lock has gone, whatever asks for them (a try, a write, the
    // destructor), and the destructor writes them to standard error; the
    // database never holds them.
    void the_last_try_is_the_only_one_data() {
        QTest::addColumn<int>("held_seconds");
        QTest::addColumn<QString>("kept_after");
        QTest::newRow("a lock that goes within the wait, no command waiting") << 1 << QString();
        QTest::newRow("a lock held through the last try") << 600 << QString("A B");
    }
    void the_last_try_is_the_only_one() {
        QFETCH(int, held_seconds);
        QFETCH(QString, kept_after);
        Store store;
        const fs::path database = store.database();
        store.db->set_lock_wait(TavrinDb::LockWait::none);
        DatabaseLockHolder holder;
        QString error;
        QVERIFY2(holder.hold(database, held_seconds, &error), qPrintable(error));
        store.soon("A");
        store.soon("B", 200);
        QVERIFY(!store.db->last_try_made());
        QCOMPARE(kept_titles(*store.db), QString("A B"));
        const qsizetype kept = store.db->last_try();
        QVERIFY(store.db->last_try_made());
        QCOMPARE(kept_titles(*store.db), kept_after);
        holder.end();
        QVERIFY(!write_lock_held(database));
        QCOMPARE(store.db->last_try(), kept);
        QCOMPARE(store.db->store_kept(TavrinDb::LockWait::none), kept);
        store.db->set_lock_wait(TavrinDb::LockWait::normal);
        QCOMPARE(store.db->store_kept(TavrinDb::LockWait::normal), kept);
        store.db->add("E", 5);
        QCOMPARE(kept_titles(*store.db), kept_after);

        StandardError output;
        output.start();
        store.db.reset();
        const QString said = output.stop();
        if (kept_after.isEmpty()) {
            QCOMPARE(said, QString());
            QCOMPARE(Connection(database).records(), QString("1:A:300:331:31 2:B:300:200:31"));
            return;
        }
        QVERIFY2(said.contains("2 analysis records could not be stored in the database \"" +
                               QString::fromStdString(database.string()) +
                               "\": database is locked. They are lost:"),
                 qPrintable(said));
        QVERIFY2(said.contains("15/12/2026 \"A\": time given 300 s, time used 331 s, extra time 31 s"),
                 qPrintable(said));
        QVERIFY2(said.contains("15/12/2026 \"B\": time given 300 s, time used 200 s, extra time 31 s"),
                 qPrintable(said));
        QCOMPARE(Connection(database).records(), QString());
    }

    // What the store's last try cannot store is written to standard error,
    // every record with its values and the reason.
    void the_store_tells_what_it_loses() {
        Store store;
        const fs::path database = store.database();
        Connection other(database);
        other.exec(refusing("*").toUtf8().constData());
        store.soon("ALPHA");
        store.db->add_analysis_soon("16/12/2026", "BETA", 60, 75, 15);
        StandardError output;
        output.start();
        store.db.reset();
        const QString said = output.stop();
        QVERIFY2(
            said.contains("2 analysis records could not be stored in the database \"" +
                          QString::fromStdString(database.string()) + "\": disk I/O error. They are lost:"),
            qPrintable(said));
        QVERIFY2(said.contains("15/12/2026 \"ALPHA\": time given 300 s, time used 331 s, extra time 31 s"),
                 qPrintable(said));
        QVERIFY2(said.contains("16/12/2026 \"BETA\": time given 60 s, time used 75 s, extra time 15 s"),
                 qPrintable(said));
        QCOMPARE(other.records(), QString());
    }

    void nothing_said_when_nothing_is_lost() {
        Store store;
        store.soon("A");
        StandardError output;
        output.start();
        store.db.reset();
        QCOMPARE(output.stop(), QString());
    }

    // The report that an end cut short still says follows the kept records:
    // one record is "record", several "records"; a stored record leaves it,
    // and once the report has been written it is empty, so that nothing is
    // said twice.
    void the_lost_report_follows_the_kept_records() {
        Store store;
        const QString database = QString::fromStdString(store.database().string());
        QStringList handed;
        store.db->lost_report_handler = [&handed](const std::string& report) {
            handed << QString::fromStdString(report);
        };
        Connection other(store.database());
        other.exec(refusing("ALPHA").toUtf8().constData());
        store.soon("BETA");
        QCOMPARE(handed, QStringList());
        store.soon("ALPHA");
        const QString one = "Tavrin: 1 analysis record could not be stored in the database \"" + database +
                            "\": disk I/O error. It is lost:\n"
                            "  15/12/2026 \"ALPHA\": time given 300 s, time used 331 s, extra time 31 s\n";
        QCOMPARE(handed, QStringList{one});
        store.soon("GAMMA", 12);
        QCOMPARE(store.db->store_kept(TavrinDb::LockWait::none), 2);
        const QString two = "Tavrin: 2 analysis records could not be stored in the database \"" + database +
                            "\": disk I/O error. They are lost:\n"
                            "  15/12/2026 \"ALPHA\": time given 300 s, time used 331 s, extra time 31 s\n"
                            "  15/12/2026 \"GAMMA\": time given 300 s, time used 12 s, extra time 31 s\n";
        QCOMPARE(handed, (QStringList{one, two}));
        QCOMPARE(QString::fromStdString(store.db->lost_report()), two);

        other.exec("DROP TRIGGER refuse");
        QCOMPARE(store.db->store_kept(TavrinDb::LockWait::none), 0);
        QCOMPARE(handed, (QStringList{one, two, QString()}));

        other.exec(refusing("*").toUtf8().constData());
        store.soon("DELTA");
        StandardError output;
        output.start();
        store.db->report_lost();
        store.db->report_lost();
        const QString said = output.stop();
        const QString delta = "Tavrin: 1 analysis record could not be stored in the database \"" + database +
                              "\": disk I/O error. It is lost:\n"
                              "  15/12/2026 \"DELTA\": time given 300 s, time used 331 s, extra time 31 s\n";
        QCOMPARE(said, delta);
        QCOMPARE(handed, (QStringList{one, two, QString(), delta, QString()}));
        QCOMPARE(QString::fromStdString(store.db->lost_report()), QString());
        output.start();
        store.db.reset();
        QCOMPARE(output.stop(), QString());
    }
};

QTEST_GUILESS_MAIN(TestKeptRecords)
#include "test_kept_records.moc"
