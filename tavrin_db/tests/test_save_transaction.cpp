// Saving a list of events under one category in one transaction, against real
// SQLite files: a failure at any event, or at the commit, moves nothing and
// leaves the store usable.
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "tavrin_db/tavrin_db.h"
#include "tavrin_db/tests/store_on_empty_database.h"

namespace {

// A second connection on the store's file, as another program would hold it.
class Connection {
  public:
    explicit Connection(const std::filesystem::path& file) { sqlite3_open(file.string().c_str(), &conn_); }
    ~Connection() {
        sqlite3_finalize(reader_);
        sqlite3_close(conn_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool exec(const char* sql) { return sqlite3_exec(conn_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    // "id:category" of every event, in id order.
    QString events() {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(conn_, "SELECT id, category FROM tavrin ORDER BY id", -1, &stmt, nullptr);
        QStringList out;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            out << QString("%1:%2")
                       .arg(sqlite3_column_int64(stmt, 0))
                       .arg(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
        sqlite3_finalize(stmt);
        return out.join(' ');
    }

    // Holds a read lock on the file until release_read() (a read left half done).
    void hold_read() {
        sqlite3_prepare_v2(conn_, "SELECT id FROM tavrin", -1, &reader_, nullptr);
        sqlite3_step(reader_);
    }
    void release_read() {
        sqlite3_finalize(reader_);
        reader_ = nullptr;
    }

  private:
    sqlite3* conn_ = nullptr;
    sqlite3_stmt* reader_ = nullptr;
};

// A store with four events of the working list and one of "evening", in a
// data root of its own. The database file is made beforehand, so no template
// is needed.
struct Store : StoreOnEmptyDatabase {
    Store() {
        for (const char* title : {"A", "B", "C", "D"}) db->add(title, 5);
        db->add("E", 5, "evening");
    }
};

const QString untouched = "1:uncategorized 2:uncategorized 3:uncategorized 4:uncategorized 5:evening";

}  // namespace

class TestSaveTransaction : public QObject {
    Q_OBJECT

  private slots:
    void moves_the_listed_events_only() {
        Store store;
        store.db->save_all("morning", {1, 2, 4});
        Connection other(store.db->database_path());
        QCOMPARE(other.events(), QString("1:morning 2:morning 3:uncategorized 4:morning 5:evening"));
    }

    void failing_event_moves_nothing_data() {
        QTest::addColumn<int>("failing_id");
        QTest::newRow("first") << 1;
        QTest::newRow("middle") << 3;
        QTest::newRow("last") << 4;
    }
    void failing_event_moves_nothing() {
        QFETCH(int, failing_id);
        Store store;
        Connection other(store.db->database_path());
        const QString trigger =
            QString(
                "CREATE TRIGGER fail_save BEFORE UPDATE OF category ON tavrin WHEN NEW.id = %1 "
                "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;")
                .arg(failing_id);
        QVERIFY(other.exec(trigger.toUtf8().constData()));

        try {
            store.db->save_all("morning", {1, 2, 3, 4});
            QFAIL("the save did not fail");
        } catch (const StoreError& failure) {
            QCOMPARE(QString::fromStdString(failure.cause()), QString("disk I/O error"));
        }
        QCOMPARE(other.events(), untouched);

        // No transaction is left open: the next writes commit at once.
        QVERIFY(other.exec("DROP TRIGGER fail_save"));
        store.db->save_all("morning", {1, 2});
        store.db->add("F", 1);
        QCOMPARE(other.events(), QString("1:morning 2:morning 3:uncategorized 4:uncategorized 5:evening "
                                         "6:uncategorized"));
    }

    void failing_commit_moves_nothing() {
        Store store;
        Connection other(store.db->database_path());
        other.hold_read();
        QVERIFY_THROWS_EXCEPTION(StoreError, store.db->save_all("morning", {1, 2, 3}));
        other.release_read();
        QCOMPARE(other.events(), untouched);

        store.db->save_all("morning", {3});
        QCOMPARE(other.events(),
                 QString("1:uncategorized 2:uncategorized 3:morning 4:uncategorized 5:evening"));
    }
};

QTEST_GUILESS_MAIN(TestSaveTransaction)
#include "test_save_transaction.moc"
