// The analysis records that the store keeps while it cannot take them, as the
// main window deals with them: stored as soon as the store allows, an "Error"
// box once a timer has closed with records kept (never over a running timer),
// and one when the program closes with records kept. Against real SQLite
// files, a real lock of another process and a store that refuses writes.
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <functional>

#include "frontdesk/testing/main_window_fixture.h"
#include "frontdesk/tests/running_timer.h"
#include "platform/testing/child_process.h"
#include "platform/testing/required_service.h"
#include "platform/testing/standard_error.h"
#include "stageclock/timer_screen_one.h"
#include "tavrin_db/testing/database_lock_holder.h"
#include "timerkit/program_windows.h"

namespace fs = std::filesystem;

namespace {

void alpha_beta(TavrinDb& db) {
    db.add("ALPHA", 5);
    db.add("BETA", 5);
}

// Runs the first event for 20 counted seconds, then has another process hold
// the database's write lock; the running timer, or nullptr with `error` set.
TimerScreenOne* counted_then_locked(MainWindowFixture& f, DatabaseLockHolder& holder, QString* error) {
    TimerScreenOne* timer = run_from_the_first(f.w());
    if (!timer) {
        *error = "no timer runs";
        return nullptr;
    }
    seconds(*timer, 20);
    return holder.hold(f.db->database_path(), 600, error) ? timer : nullptr;
}

// counted_then_locked, then Next and 30 counted seconds of BETA: ALPHA's
// record is kept.
TimerScreenOne* beta_running_alpha_kept(MainWindowFixture& f, DatabaseLockHolder& holder, QString* error) {
    TimerScreenOne* timer = counted_then_locked(f, holder, error);
    if (!timer) return nullptr;
    timer->get_next_button()->click();
    seconds(*timer, 30);
    return timer;
}

// "TITLE:used" of the stored analysis records of the run's date, in order.
QString stored(TavrinDb& db) {
    QStringList out;
    for (const AnalysisRow& row : db.view_analysis(QDate::currentDate().toString("dd/MM/yyyy")))
        out << QString("%1:%2").arg(row.title).arg(row.time_used);
    return out.join(' ');
}

// Something the test set up, undone when it goes.
struct Undo {
    std::function<void()> undo;
    ~Undo() {
        if (undo) undo();
    }
    void now() {
        if (undo) undo();
        undo = nullptr;
    }
};

const QString kept_alpha_beta =
    "The analysis records of \"ALPHA\", \"BETA\" are not stored yet: database is locked. They are kept and "
    "stored "
    "as soon as the database allows.";

}  // namespace

class MainWindowKeptRecordsTest : public QObject {
    Q_OBJECT
  private slots:
    void retries_every_second_from_the_start() {
        MainWindowFixture f;
        QVERIFY(f.w().kept_retry()->isActive());
        QCOMPARE(f.w().kept_retry()->interval(), 1000);
    }

    // Under a lock of another process, both events' records are kept; the
    // box comes once the timer has closed, after its close handler, and names
    // both in order; once the lock goes, the retry stores them, once each.
    void box_after_the_timer_closes_with_records_kept() {
        MainWindowFixture f(alpha_beta);
        TavrinWindow& w = f.w();
        DatabaseLockHolder holder;
        QString error;
        TimerScreenOne* timer = beta_running_alpha_kept(f, holder, &error);
        QVERIFY2(timer, qPrintable(error));
        QTest::keyClick(timer->get_timer_one(), Qt::Key_Escape);
        QVERIFY(!running_timer());
        QVERIFY(w.start_button()->isEnabled());
        QCOMPARE(f.db->kept_count(), 2);
        QVERIFY(f.prompter.records.isEmpty());  // not inside the timer's close
        QTRY_COMPARE(f.prompter.records.size(), 1);
        QCOMPARE(f.prompter.records[0].kind, "information");
        QCOMPARE(f.prompter.records[0].title, "Error");
        QCOMPARE(f.prompter.records[0].text, kept_alpha_beta);

        holder.end();
        QTRY_COMPARE_WITH_TIMEOUT(f.db->kept_count(), 0, 30000);  // the retry, with no timer running
        QCOMPARE(stored(*f.db), QString("ALPHA:21 BETA:31"));
        finish_deletes();
        QCOMPARE(f.prompter.records.size(), 1);
    }

    // While a timer runs nothing is shown, also when the main window tries
    // to tell; a timer started before the deferred word of the last close
    // came keeps it away too; the next close tells.
    void no_box_while_a_timer_runs() {
        MainWindowFixture f(alpha_beta);
        TavrinWindow& w = f.w();
        DatabaseLockHolder holder;
        QString error;
        QVERIFY2(holder.hold(f.db->database_path(), 600, &error), qPrintable(error));
        TimerScreenOne* timer = run_from_the_first(w);
        QVERIFY(timer);
        seconds(*timer, 20);
        timer->get_next_button()->click();
        QCOMPARE(f.db->kept_count(), 1);
        w.retry_kept_records();
        w.tell_kept_records();
        QCoreApplication::processEvents();
        QVERIFY(f.prompter.records.isEmpty());

        timer->timer_destroy();
        timer = run_from_the_first(w);  // before the closed timer's word is due
        QVERIFY(timer);
        QCoreApplication::processEvents();
        finish_deletes();
        QVERIFY(f.prompter.records.isEmpty());
        seconds(*timer, 15);
        timer->timer_destroy();
        QTRY_COMPARE(f.prompter.records.size(), 1);
        QCOMPARE(
            f.prompter.records[0].text,
            "The analysis records of \"ALPHA\", \"ALPHA\" are not stored yet: database is locked. They are "
            "kept and stored as soon as the database allows.");
        holder.end();
    }

    // Closing the program with records kept: after Yes to "Close", a last
    // try that waits for the lock as every write does, then the box, before
    // the main window goes.
    void box_when_the_program_closes_with_records_kept() {
        MainWindowFixture f(alpha_beta);
        TavrinWindow& w = f.w();
        DatabaseLockHolder holder;
        QString error;
        TimerScreenOne* timer = counted_then_locked(f, holder, &error);
        QVERIFY2(timer, qPrintable(error));
        timer->timer_destroy();
        QTRY_COMPARE(f.prompter.records.size(), 1);
        f.prompter.clear();

        QPointer<RootWindow> root_alive(f.root);
        bool root_there_at_the_box = false;
        f.prompter.answer({false, true});  // not saving the working list, then closing
        f.prompter.on_information = [&] { root_there_at_the_box = root_alive && root_alive->isVisible(); };
        w.destroy_window1();
        QCOMPARE(f.prompter.titles(), (QStringList{"Save", "Close", "Error"}));
        QCOMPARE(f.prompter.records[2].text,
                 "The analysis record of \"ALPHA\" could not be stored: database is locked. It is lost when "
                 "the program closes.");
        QVERIFY(root_there_at_the_box);
        finish_deletes();
        QVERIFY(root_alive.isNull());
        f.root = nullptr;  // deleted with the program's windows
        holder.end();
    }

    // Closing the program while a timer runs with records kept: the timer's
    // windows go, without its own close (the event on screen gets no record),
    // before the last try and its wait, and none is there at the box.
    void the_timer_windows_go_before_the_last_try() {
        MainWindowFixture f(alpha_beta);
        TavrinWindow& w = f.w();
        DatabaseLockHolder holder;
        QString error;
        TimerScreenOne* timer = beta_running_alpha_kept(f, holder, &error);
        QVERIFY2(timer, qPrintable(error));
        QCOMPARE(f.db->kept_count(), 1);
        QObject watch;
        QList<bool> tried_when_gone;  // whether the last try was made as each timer window went
        qsizetype timer_windows = 0;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->windowTitle() == "Timer" && window->isVisible()) {
                ++timer_windows;
                QObject::connect(window, &QObject::destroyed, &watch,
                                 [&] { tried_when_gone << f.db->last_try_made(); });
            }
        QVERIFY(timer_windows > 0);

        QStringList windows_at_the_box;
        f.prompter.answer({false, true});  // not saving the working list, then closing
        f.prompter.on_information = [&] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window != f.root && window->isVisible()) windows_at_the_box << window->windowTitle();
        };
        w.destroy_window1();
        QCOMPARE(f.prompter.titles(), (QStringList{"Save", "Close", "Error"}));
        QCOMPARE(f.prompter.records[2].text,
                 "The analysis record of \"ALPHA\" could not be stored: database is locked. It is lost when "
                 "the program closes.");
        QCOMPARE(windows_at_the_box, QStringList());
        QCOMPARE(tried_when_gone, QList<bool>(timer_windows, false));
        QVERIFY(!running_timer());
        finish_deletes();
        f.root = nullptr;                 // deleted with the program's windows
        QCOMPARE(f.db->kept_count(), 1);  // BETA's close did not run
        holder.end();
    }

    // The close's last try is the only one: the box names the records as
    // lost, and lost they are, also when the store could take them while the
    // box is open (the lock gone, the file back at its path) and the retry
    // comes round; the store's end after it waits for no lock and names them
    // on standard error with their values.
    void the_last_try_at_the_close_is_the_only_one_data() {
        QTest::addColumn<QString>("block");
        QTest::addColumn<bool>("free_at_the_box");
        QTest::newRow("a lock held to the end") << "lock" << false;
        QTest::newRow("a lock that goes while the box is open") << "lock" << true;
        QTest::newRow("the file moved away, and back while the box is open") << "move" << true;
    }
    void the_last_try_at_the_close_is_the_only_one() {
        QFETCH(QString, block);
        QFETCH(bool, free_at_the_box);
        MainWindowFixture f(alpha_beta);
        TavrinWindow& w = f.w();
        const fs::path database = f.db->database_path();
        const fs::path away = database.string() + ".away";
        DatabaseLockHolder holder;
        TimerScreenOne* timer = run_from_the_first(w);
        QVERIFY(timer);
        seconds(*timer, 20);
        if (block == "lock") {
            QString error;
            QVERIFY2(holder.hold(database, 600, &error), qPrintable(error));
        } else {
            fs::rename(database, away);
        }
        timer->get_next_button()->click();
        seconds(*timer, 30);
        timer->timer_destroy();
        QTRY_COMPARE(f.prompter.records.size(), 1);
        QCOMPARE(f.db->kept_count(), 2);
        const QList<KeptRecord> kept = f.db->kept_records();
        const std::string reason = f.db->kept_reason();
        f.prompter.clear();

        int retries = 0;
        QObject::connect(w.kept_retry(), &QTimer::timeout, w.kept_retry(), [&retries] { ++retries; });
        f.prompter.answer({false, true});  // not saving the working list, then closing
        f.prompter.on_information = [&] {
            if (!free_at_the_box) return;
            if (block == "lock")
                holder.end();
            else
                fs::rename(away, database);
            // As the open box lets it, the retry comes round twice.
            const QDeadlineTimer deadline(60000);
            while (retries < 2 && !deadline.hasExpired()) QTest::qWait(50);
        };
        w.destroy_window1();
        QCOMPARE(f.prompter.titles(), (QStringList{"Save", "Close", "Error"}));
        QCOMPARE(f.prompter.records[2].text, TavrinWindow::lost_records_text(kept, reason));
        QVERIFY(!free_at_the_box || retries >= 2);
        finish_deletes();
        f.root = nullptr;  // deleted with the program's windows
        f.window.reset();
        QCOMPARE(f.db->kept_count(), 2);

        StandardError output;
        output.start();
        QElapsedTimer taken;
        taken.start();
        f.db.reset();
        const qint64 ms = taken.elapsed();
        const QString said = output.stop();
        qInfo("the store's end took %lld ms", static_cast<long long>(ms));
        // A second wait for the lock would have taken the whole lock wait:
        // SQLite's busy handler sleeps at least that long before it gives up.
        QVERIFY2(ms < TavrinDb::lock_wait_ms, qPrintable(QString("the store's end took %1 ms").arg(ms)));
        const QString date = QDate::currentDate().toString("dd/MM/yyyy");
        QVERIFY2(said.contains("Tavrin: 2 analysis records could not be stored in the database \"" +
                               QString::fromStdString(database.string()) +
                               "\": " + QString::fromStdString(reason) + ". They are lost:"),
                 qPrintable(said));
        QVERIFY2(said.contains(date + " \"ALPHA\": time given 300 s, time used 21 s, extra time 0 s"),
                 qPrintable(said));
        QVERIFY2(said.contains(date + " \"BETA\": time given 300 s, time used 31 s, extra time 0 s"),
                 qPrintable(said));

        holder.end();
        TavrinDb later;
        QCOMPARE(stored(later), QString());
    }

    void no_box_when_the_program_closes_with_nothing_kept() {
        MainWindowFixture f(alpha_beta);
        TavrinWindow& w = f.w();
        TimerScreenOne* timer = run_from_the_first(w);
        seconds(*timer, 20);
        timer->timer_destroy();
        QCOMPARE(f.db->kept_count(), 0);
        QCoreApplication::processEvents();
        f.prompter.answer({false, true});
        w.destroy_window1();
        QCOMPARE(f.prompter.titles(), (QStringList{"Save", "Close"}));
        finish_deletes();
        f.root = nullptr;
        QCOMPARE(stored(*f.db), QString("ALPHA:21"));
    }

    // A store that refuses writes while a timer runs: the records are kept,
    // the box names them with SQLite's reason, and once the store writes
    // again they are all stored, once each, with no box more.
    void a_refusing_store_loses_nothing_data() {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("reason");
        // SQLite's word and the system's reason, which the start-up names as well.
        QTest::newRow("immutable database file (chattr +i)") << "chattr"
                                                             << "disk I/O error: Operation not permitted";
        QTest::newRow("a trigger that raises") << "trigger"
                                               << "attempt to write a readonly database";
    }
    void a_refusing_store_loses_nothing() {
        QFETCH(QString, refusal);
        QFETCH(QString, reason);
        MainWindowFixture f(alpha_beta);
        TavrinWindow& w = f.w();
        const QString database = QString::fromStdString(f.db->database_path().string());
        TimerScreenOne* timer = run_from_the_first(w);
        QVERIFY(timer);
        seconds(*timer, 20);
        Undo undo;
        if (refusal == "chattr") {
            // chmod does not bind root; an immutable file does.
            const CommandResult result = run_command("chattr", {"+i", database});
            if (!result.ok())
                TAVRIN_SKIP_MISSING("chattr +i does not work here: " + QString::fromUtf8(result.err));
            undo.undo = [database] { run_command("chattr", {"-i", database}); };
        } else {
            MainWindowFixture::run_sql(*f.db,
                                       "CREATE TRIGGER refuse BEFORE INSERT ON analysis BEGIN SELECT "
                                       "RAISE(ABORT, 'attempt to write a readonly database'); END;");
            undo.undo = [&f] { MainWindowFixture::run_sql(*f.db, "DROP TRIGGER refuse"); };
        }
        timer->get_next_button()->click();
        QCOMPARE(timer->get_start_event().event_title, "BETA");
        seconds(*timer, 30);
        timer->get_close_button()->click();
        QVERIFY(!running_timer());
        QTRY_COMPARE(f.prompter.records.size(), 1);
        QCOMPARE(f.prompter.records[0].title, "Error");
        QCOMPARE(f.prompter.records[0].text,
                 "The analysis records of \"ALPHA\", \"BETA\" are not stored yet: " + reason +
                     ". They are kept and stored as soon as the database allows.");

        undo.now();
        QTRY_COMPARE_WITH_TIMEOUT(f.db->kept_count(), 0, 30000);
        QCOMPARE(stored(*f.db), QString("ALPHA:21 BETA:31"));
        w.retry_kept_records();
        f.db->add("LATER", 1);
        QCOMPARE(stored(*f.db), QString("ALPHA:21 BETA:31"));
        finish_deletes();
        QCOMPARE(f.prompter.records.size(), 1);
    }
};

QTEST_MAIN(MainWindowKeptRecordsTest)
#include "test_main_window_kept_records.moc"
