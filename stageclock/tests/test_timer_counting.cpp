// The clock of the schedule timer: the count tables of both modes, pausing
// and resuming, and the tick that enters the time-up phase. Ticks are run
// through the tick seam, never waited for.
#include <QKeyEvent>
#include <QPushButton>

#include "stageclock/tests/timer_fixture.h"

class TimerCountingTest : public QObject {
    Q_OBJECT
  private slots:
    // A five-minute event: what each mode shows so many seconds after its
    // first tick (which the start runs at once).
    void five_minute_count_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("shown");
        const QList<std::tuple<int, const char*, const char*>> table = {
            {0, "05:00", "00:00"},   {1, "04:59", "00:01"},   {289, "00:11", "04:49"},
            {290, "00:10", "04:50"}, {299, "00:01", "04:59"}, {300, "+00:00", "+00:00"},
        };
        for (const auto& [seconds, down, up] : table) {
            QTest::addRow("count down %d s", seconds) << "Count Down" << seconds << down;
            QTest::addRow("count up %d s", seconds) << "Count Up" << seconds << up;
        }
    }
    void five_minute_count() {
        QFETCH(QString, mode);
        QFETCH(int, seconds);
        QFETCH(QString, shown);
        TimerFixture f;
        f.settings.selected_mode = mode;
        TimerScreenOne& t = f.start(rows_of({{"WELCOME", 5}}));
        TimerFixture::seconds(t, seconds);
        QCOMPARE(t.get_time_str().text(), shown);
        QCOMPARE(t.get_time_label()->text(), shown);
        QCOMPARE(t.get_screentwo()->time_label->text(), shown);
        QCOMPARE(t.get_in_time_up(), seconds == 300);
        QCOMPARE(TimerFixture::pending_ticks(t), 1);
        // Each mode counts its own seconds and leaves the other's alone.
        const qint64 counted = std::min(seconds + 1, 300);
        QCOMPARE(mode == "Count Down" ? t.get_time_used() : t.get_count_up_time(), counted);
        QCOMPARE(mode == "Count Down" ? t.get_count_up_time() : t.get_time_used(), 0);
    }

    void zero_minute_event_enters_time_up_at_its_first_tick_data() {
        add_both_modes();
    }
    void zero_minute_event_enters_time_up_at_its_first_tick() {
        QFETCH(QString, mode);
        TimerFixture f;
        f.settings.selected_mode = mode;
        TimerScreenOne& t = f.start(rows_of({{"OPENING", 0}}));
        QVERIFY(t.get_in_time_up());
        QCOMPARE(t.get_time_str().text(), "+00:00");
        QVERIFY(t.get_time_up_run().is_pending());
        QVERIFY(!t.get_count_down_run().is_pending() && !t.get_count_up_run().is_pending());
        QCOMPARE(t.get_time_used() + t.get_count_up_time(), 0);
    }

    void pause_holds_and_resume_shows_the_next_value_at_once_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("paused");
        QTest::addColumn<QString>("resumed");
        QTest::addColumn<QString>("after");
        QTest::newRow("count down") << "Count Down"
                                    << "04:37"
                                    << "04:36"
                                    << "04:35";
        QTest::newRow("count up") << "Count Up"
                                  << "00:23"
                                  << "00:24"
                                  << "00:25";
    }
    void pause_holds_and_resume_shows_the_next_value_at_once() {
        QFETCH(QString, mode);
        QFETCH(QString, paused);
        QFETCH(QString, resumed);
        QFETCH(QString, after);
        TimerFixture f;
        f.settings.selected_mode = mode;
        TimerScreenOne& t = f.start(rows_of({{"SERMON", 5}}));
        TimerFixture::seconds(t, 23);
        QCOMPARE(t.get_time_str().text(), paused);

        t.pause_event();
        QCOMPARE(t.get_pause_button()->text(), "RESUME");
        TimerFixture::seconds(t, 5);  // the tick left armed finds the pause and stops
        QCOMPARE(t.get_time_str().text(), paused);
        QCOMPARE(TimerFixture::pending_ticks(t), 0);
        const qint64 counted = t.get_time_used() + t.get_count_up_time();

        t.pause_event();
        QCOMPARE(t.get_pause_button()->text(), "PAUSE");
        QCOMPARE(t.get_time_str().text(), resumed);
        QCOMPARE(t.get_time_used() + t.get_count_up_time(), counted + 1);
        QCOMPARE(TimerFixture::pending_ticks(t), 1);
        TimerFixture::seconds(t, 1);
        QCOMPARE(t.get_time_str().text(), after);
    }

    void pause_and_resume_in_one_second_leave_one_tick_running() {
        TimerFixture f;
        TimerScreenOne& t = f.start(rows_of({{"SERMON", 5}}));
        TimerFixture::seconds(t, 3);
        t.pause_event();
        t.pause_event();
        t.pause_event();
        t.pause_event();
        QCOMPARE(TimerFixture::pending_ticks(t), 1);
        QCOMPARE(t.get_time_str().text(), "04:55");  // every resume advances one value
        // The resumed tick begins a new second: it is due a full period later.
        QCOMPARE(t.get_count_down_run().pending_interval_ms(), 1000);
        t.end_loop();
        QCOMPARE(TimerFixture::pending_ticks(t), 0);
        t.end_loop();  // nothing pending: harmless
    }

    void resume_after_the_last_value_enters_time_up() {
        TimerFixture f;
        TimerScreenOne& t = f.start(rows_of({{"SERMON", 1}}));
        TimerFixture::seconds(t, 59);
        QCOMPARE(t.get_time_str().text(), "00:01");
        t.pause_event();
        TimerFixture::seconds(t, 1);
        QVERIFY(!t.get_in_time_up());
        t.pause_event();
        QVERIFY(t.get_in_time_up());
        QCOMPARE(t.get_time_str().text(), "+00:00");
    }

    // A held space resumes once: its repeats come flagged, or (as the window
    // system sends a held key) as further presses before the one release.
    void space_pauses_once_while_held_down() {
        TimerFixture f;
        TimerScreenOne& t = f.start(rows_of({{"SERMON", 5}}));
        QTest::keyClick(t.get_timer_one(), Qt::Key_Space);
        QVERIFY(t.get_pause_value());
        const auto send = [&](QEvent::Type type, bool flagged) {
            QKeyEvent event(type, Qt::Key_Space, Qt::NoModifier, " ", flagged);
            QApplication::sendEvent(t.get_timer_one(), &event);
        };
        send(QEvent::KeyPress, false);
        for (const bool flagged : {true, true, false, false}) send(QEvent::KeyPress, flagged);
        QVERIFY(!t.get_pause_value());
        send(QEvent::KeyRelease, false);
        QTest::keyClick(t.get_timer_one(), Qt::Key_Space);
        QVERIFY(t.get_pause_value());
    }

    void time_up_disables_pausing_and_counts_the_overrun_data() {
        QTest::addColumn<QString>("sign");
        QTest::addColumn<int>("overrun");
        QTest::addColumn<QString>("shown");
        QTest::newRow("+ first") << "+" << 0 << "+00:00";
        QTest::newRow("+ second") << "+" << 1 << "+00:01";
        QTest::newRow("- is a prefix") << "-" << 1 << "-00:01";
        QTest::newRow("None") << "None" << 59 << "00:59";
        QTest::newRow("100 minutes") << "+" << 6000 << "+100:00";
    }
    void time_up_disables_pausing_and_counts_the_overrun() {
        QFETCH(QString, sign);
        QFETCH(int, overrun);
        QFETCH(QString, shown);
        TimerFixture f;
        f.settings.time_up_sign = sign;
        TimerScreenOne& t = f.start(rows_of({{"SERMON", 0}}));
        TimerFixture::seconds(t, overrun);
        QCOMPARE(t.get_time_str().text(), shown);
        QCOMPARE(t.get_time_up_t(), overrun + 1);
        QVERIFY(!t.get_pause_button()->isEnabled());
        QTest::keyClick(t.get_timer_one(), Qt::Key_Space);
        QVERIFY(!t.get_pause_value());
    }
};

QTEST_MAIN(TimerCountingTest)
#include "test_timer_counting.moc"
