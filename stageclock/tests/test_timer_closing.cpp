// Leaving and closing: the analysis record of the event left, the close by
// CLOSE, Escape or the close box, and a store that fails to write.
#include <sqlite3.h>

#include <QCloseEvent>
#include <QPushButton>
#include <QRegularExpression>

#include "stageclock/tests/timer_fixture.h"
#include "tavrin_db/testing/database_lock_holder.h"

namespace {

void run_deferred_deletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace

class TimerClosingTest : public QObject {
    Q_OBJECT
  private slots:
    // `seconds` pass after the start; the event is then left by "next" or
    // "close". A record of -1 given means no record.
    void analysis_record_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("leave");
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("used");
        QTest::addColumn<int>("extra");
        QTest::newRow("left after 150 counted") << "Count Down" << 5 << 149 << "next" << 300 << 150 << 0;
        QTest::newRow("left at overrun 00:30") << "Count Down" << 5 << 330 << "next" << 300 << 331 << 31;
        QTest::newRow("count up closed at 00:20") << "Count Up" << 1 << 20 << "close" << 60 << 21 << 0;
        QTest::newRow("10 counted: no record") << "Count Down" << 5 << 9 << "next" << -1 << 0 << 0;
        QTest::newRow("11 counted") << "Count Down" << 5 << 10 << "close" << 300 << 11 << 0;
        QTest::newRow("count up 10 counted: no record") << "Count Up" << 5 << 9 << "close" << -1 << 0 << 0;
        QTest::newRow("no time, any overrun: no record") << "Count Down" << 0 << 50 << "next" << -1 << 0 << 0;
    }
    void analysis_record() {
        QFETCH(QString, mode);
        QFETCH(int, minutes);
        QFETCH(int, seconds);
        QFETCH(QString, leave);
        QFETCH(int, given);
        QFETCH(int, used);
        QFETCH(int, extra);
        TimerFixture f;
        f.settings.selected_mode = mode;
        TimerScreenOne& t = f.start(rows_of({{"WELCOME ADDRESS", minutes}, {"SERMON", 0}}));
        TimerFixture::seconds(t, seconds);
        if (leave == "next") {
            t.get_next_button()->click();
            QCOMPARE(t.get_time_up_t(), 1);  // the next event (no time) starts its overrun from 0
        } else {
            t.get_close_button()->click();
        }
        const QList<AnalysisRow> records = f.records();
        if (given < 0) {
            QVERIFY(records.isEmpty());
            return;
        }
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].date, "15/12/2026");
        QCOMPARE(records[0].title, "WELCOME ADDRESS");
        QCOMPARE(records[0].time_given, given);
        QCOMPARE(records[0].time_used, used);
        QCOMPARE(records[0].extra_time, extra);
    }

    void an_event_shown_twice_leaves_a_record_each_time() {
        TimerFixture f;
        TimerScreenOne& t = f.start(rows_of({{"A", 5}, {"B", 5}}));
        TimerFixture::seconds(t, 20);
        t.get_next_button()->click();
        TimerFixture::seconds(t, 2);  // B: 3 counted, no record
        t.get_previous_button()->click();
        TimerFixture::seconds(t, 30);
        t.get_close_button()->click();
        const QList<AnalysisRow> records = f.records();
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[0].time_used, 21);
        QCOMPARE(records[1].title, "A");
        QCOMPARE(records[1].time_used, 31);
    }

    void closing_while_paused_records_what_was_counted() {
        TimerFixture f;
        TimerScreenOne& t = f.start(rows_of({{"A", 5}}));
        TimerFixture::seconds(t, 40);
        t.pause_event();
        TimerFixture::seconds(t, 30);
        t.timer_destroy();
        QCOMPARE(f.records().size(), 1);
        QCOMPARE(f.records()[0].time_used, 41);
    }

    void close_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("CLOSE") << "CLOSE";
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("close box") << "close box";
    }
    void close() {
        QFETCH(QString, how);
        TimerFixture f;
        TimerScreenOne& t = f.start(rows_of({{"A", 5}, {"B", 5}}));
        TimerFixture::seconds(t, 15);
        if (how == "CLOSE")
            t.get_close_button()->click();
        else if (how == "Escape")
            QTest::keyClick(t.get_timer_one(), Qt::Key_Escape);
        else
            t.get_timer_one()->close();
        QVERIFY(!t.get_timer_exists());
        QCOMPARE(TimerFixture::pending_ticks(t), 0);
        QVERIFY(f.control && f.control->isHidden());
        QVERIFY(f.display && f.display->isHidden());
        QCOMPARE(f.link.button_states, QStringList{"active"});
        QCOMPARE(f.records().size(), 1);
        // The closed window acts on no key while it waits to be deleted.
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Left, Qt::Key_Right, Qt::Key_Escape})
            QVERIFY(!t.get_timer_one()->is_bound(key));
        t.timer_destroy();  // a second close changes nothing
        QCOMPARE(f.link.button_states, QStringList{"active"});
        QCOMPARE(f.records().size(), 1);
        run_deferred_deletes();
        QVERIFY(!f.control);
        QVERIFY(!f.display);
    }

    void closing_with_the_display_hidden_disposes_of_it() {
        TimerFixture f;
        f.settings.extend_screen = "disable";
        TimerScreenOne& t = f.start(rows_of({{"A", 5}}));
        QVERIFY(f.display && !f.display->isVisible());
        t.timer_destroy();
        run_deferred_deletes();
        QVERIFY(!f.display);
    }

    // When the program closes, the timer windows go without their close.
    void windows_deleted_with_the_program_leave_no_record() {
        TimerFixture f;
        TimerScreenOne& t = f.start(rows_of({{"A", 5}}));
        TimerFixture::seconds(t, 30);
        delete f.display.data();
        delete f.control.data();
        QVERIFY(f.records().isEmpty());
        QVERIFY(f.link.button_states.isEmpty());
    }

    // Another process holds the database's write lock when the timer moves
    // on: the move goes on at once with the record kept, not lost, and once
    // the lock goes the store holds both events' records in order. The lock is
    // held for less than the store's lock wait, and is still held when the
    // move returns: had the move waited for it, the lock would have gone
    // within that wait and the record would be stored, not kept.
    void next_event_moves_on_with_the_record_kept() {
        static_assert(TavrinDb::lock_wait_ms >= 2000);
        TimerFixture f;
        TimerScreenOne& t = f.start(rows_of({{"A", 5}, {"B", 5}}));
        TimerFixture::seconds(t, 30);
        DatabaseLockHolder holder;
        QString error;
        QVERIFY2(holder.hold(f.db->database_path(), TavrinDb::lock_wait_ms / 1000 - 1, &error),
                 qPrintable(error));
        QTest::failOnWarning(QRegularExpression("could not be stored"));
        t.get_next_button()->click();
        QVERIFY(write_lock_held(f.db->database_path()));
        QCOMPARE(t.get_index(), 1);
        QCOMPARE(t.get_start_event().event_title, "B");
        QCOMPARE(t.get_time_str().text(), "05:00");
        QCOMPARE(f.db->kept_count(), 1);
        QCOMPARE(f.db->kept_records().at(0).title, "A");
        QCOMPARE(f.db->kept_reason(), std::string("database is locked"));
        TimerFixture::seconds(t, 20);
        t.get_close_button()->click();  // B: stored behind A, or kept behind it while the lock lasts
        QVERIFY(!t.get_timer_exists());
        QCOMPARE(f.link.button_states, QStringList{"active"});
        QVERIFY2(holder.let_go(), "the sqlite3 shell did not hold its lock to the end");
        QCOMPARE(f.db->store_kept(TavrinDb::LockWait::none), 0);
        const QList<AnalysisRow> records = f.records();
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[0].title, "A");
        QCOMPARE(records[0].time_used, 31);
        QCOMPARE(records[1].title, "B");
        QCOMPARE(records[1].time_used, 21);
    }

    // Under a lock held when the timer closes, the close goes on at once and
    // the record is kept; once the lock is gone the store's next write stores it.
    void the_record_outlasts_a_lock_held_at_the_close() {
        TimerFixture f;
        TimerScreenOne& t = f.start(rows_of({{"A", 5}}));
        TimerFixture::seconds(t, 30);
        DatabaseLockHolder holder;
        QString error;
        QVERIFY2(holder.hold(f.db->database_path(), 600, &error), qPrintable(error));
        QTest::failOnWarning(QRegularExpression("could not be stored"));
        t.get_close_button()->click();
        QVERIFY(!t.get_timer_exists());
        QVERIFY(f.control && f.control->isHidden());
        QCOMPARE(f.link.button_states, QStringList{"active"});
        QCOMPARE(f.db->kept_count(), 1);
        holder.end();
        f.db->add("NEXT WRITE", 1);
        QCOMPARE(f.db->kept_count(), 0);
        const QList<AnalysisRow> records = f.records();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].title, "A");
        QCOMPARE(records[0].time_used, 31);
    }

    // A store that cannot write the record: the move and the close still
    // complete, and every record left is kept, in order, with SQLite's reason.
    void a_failing_store_still_moves_and_closes() {
        TimerFixture f;
        sqlite3* raw = nullptr;
        QCOMPARE(sqlite3_open(f.db->database_path().string().c_str(), &raw), SQLITE_OK);
        QCOMPARE(sqlite3_exec(raw,
                              "CREATE TRIGGER fail_analysis BEFORE INSERT ON analysis BEGIN "
                              "SELECT RAISE(ABORT, 'disk I/O error'); END;",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);

        TimerScreenOne& t = f.start(rows_of({{"A", 0}, {"B", 5}}));
        TimerFixture::seconds(t, 20);  // A's overrun
        QVERIFY(t.get_in_time_up());
        t.get_next_button()->click();  // A has no counted seconds: nothing to write
        TimerFixture::seconds(t, 20);
        t.get_previous_button()->click();
        QCOMPARE(t.get_index(), 0);
        QCOMPARE(t.get_start_event().event_title, "A");
        QCOMPARE(t.get_time_up_t(), 1);  // A's overrun shows from 0 again
        TimerFixture::seconds(t, 1);
        t.get_next_button()->click();
        TimerFixture::seconds(t, 30);
        t.get_close_button()->click();
        QVERIFY(!t.get_timer_exists());
        QCOMPARE(f.link.button_states, QStringList{"active"});
        QVERIFY(f.records().isEmpty());
        const QList<KeptRecord> kept = f.db->kept_records();
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept[0].title, "B");
        QCOMPARE(kept[0].time_used, 21);
        QCOMPARE(kept[1].title, "B");
        QCOMPARE(kept[1].time_used, 31);
        QCOMPARE(f.db->kept_reason(), std::string("disk I/O error"));

        // Nothing is lost once the store writes again.
        QCOMPARE(sqlite3_exec(raw, "DROP TRIGGER fail_analysis", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
        QCOMPARE(f.db->store_kept(TavrinDb::LockWait::none), 0);
        const QList<AnalysisRow> records = f.records();
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[0].time_used, 21);
        QCOMPARE(records[1].time_used, 31);
    }
};

QTEST_MAIN(TimerClosingTest)
#include "test_timer_closing.moc"
