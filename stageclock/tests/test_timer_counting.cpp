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
        QCOMPARE(t.get_screentwo()->time_label()->text(), shown);
        QCOMPARE(t.get_in_time_up(), seconds == 300);
        QCOMPARE(TimerFixture::pending_ticks(t), 1);
        // Each mode counts its own seconds and leaves the other's alone.
        const qint64 counted = std::min(seconds + 1, 300);
        QCOMPARE(mode == "Count Down" ? t.get_time_used() : t.get_count_up_time(), counted);
        QCOMPARE(mode == "Count Down" ? t.get_count_up_time() : t.get_time_used(), 0);
    }

    void zero_minute_event_enters_time_up_at_its_first_tick_data() { add_both_modes(); }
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

    // The program held up (the store, a loaded machine, a stopped process):
    // the tick that finally runs shows the time that has really passed. A
    // one-minute event runs `on_time` ticks a second apart, then the tick due
    // next runs `held` seconds late.
    void a_late_tick_shows_the_time_that_has_passed_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("on_time");
        QTest::addColumn<int>("held");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<qint64>("counted");
        QTest::addColumn<qint64>("overrun");
        QTest::addColumn<int>("sounds");  // starts by the late tick
        for (const char* mode : {"Count Down", "Count Up"}) {
            const bool down = QByteArray(mode) == "Count Down";
            QTest::addRow("%s, held 5 s mid-event", mode)
                << mode << 20 << 5 << (down ? "00:34" : "00:26") << qint64(27) << qint64(0) << 0;
            QTest::addRow("%s, held across the last seconds", mode)
                << mode << 45 << 8 << (down ? "00:06" : "00:54") << qint64(55) << qint64(0) << 1;
            QTest::addRow("%s, held across the end", mode)
                << mode << 50 << 14 << "+00:05" << qint64(60) << qint64(6) << 0;
            QTest::addRow("%s, held in the overrun", mode)
                << mode << 70 << 3 << "+00:14" << qint64(60) << qint64(15) << 0;
        }
    }
    void a_late_tick_shows_the_time_that_has_passed() {
        QFETCH(QString, mode);
        QFETCH(int, on_time);
        QFETCH(int, held);
        QFETCH(QString, shown);
        QFETCH(qint64, counted);
        QFETCH(qint64, overrun);
        QFETCH(int, sounds);
        TimerFixture f;
        f.settings.selected_mode = mode;
        f.settings.enable_sound = "Clock Chime";
        TimerScreenOne& t = f.start(rows_of({{"SERMON", 1}}));
        f.seconds_on_time(t, on_time);
        const qsizetype played = f.sound.played.size();

        f.clock.set_ms((on_time + 1 + held) * 1000 + 300);
        TimerFixture::seconds(t);
        QCOMPARE(t.get_time_str().text(), shown);
        QCOMPARE(t.get_screentwo()->time_label()->text(), shown);
        QCOMPARE(mode == "Count Down" ? t.get_time_used() : t.get_count_up_time(), counted);
        QCOMPARE(t.get_time_up_t(), overrun);
        QCOMPARE(f.sound.played.size() - played, sounds);
        // The time-up phase, once reached, began once, with its one notification.
        QCOMPARE(f.notifier->sent.size(), counted == 60 ? 1 : 0);
        QCOMPARE(TimerFixture::pending_ticks(t), 1);

        // The ticks go on from there, one a second.
        f.clock.set_ms((on_time + 2 + held) * 1000);
        TimerFixture::seconds(t);
        QCOMPARE(t.get_time_up_t() + (mode == "Count Down" ? t.get_time_used() : t.get_count_up_time()),
                 counted + overrun + 1);
    }

    // A move or a close while the loop is held up: the seconds due by then
    // are counted in the record, unless the clock was paused. Held in the
    // overrun (its 11th tick, +00:10, ran at 70 s), the five overrun ticks due
    // by 75.5 s are extra time, and time used.
    void the_record_holds_the_time_the_event_really_ran_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("on_time");
        QTest::addColumn<int>("held_ms");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<bool>("by_next");
        QTest::addColumn<qint64>("used");
        QTest::addColumn<qint64>("extra");
        const QString down = "Count Down";
        const QString up = "Count Up";
        QTest::newRow("Next while held 5.5 s")
            << down << 5 << 20 << 5500 << false << true << qint64(26) << qint64(0);
        QTest::newRow("closed while held past the end")
            << down << 1 << 50 << 15500 << false << false << qint64(66) << qint64(6);
        QTest::newRow("paused, then held: not counted")
            << down << 5 << 20 << 5500 << true << false << qint64(21) << qint64(0);
        for (const QString& mode : {down, up}) {
            const QByteArray name = mode.toUtf8();
            QTest::addRow("%s, Next while held 5.5 s in the overrun", name.constData())
                << mode << 1 << 70 << 5500 << false << true << qint64(76) << qint64(16);
            QTest::addRow("%s, closed while held 5.5 s in the overrun", name.constData())
                << mode << 1 << 70 << 5500 << false << false << qint64(76) << qint64(16);
        }
    }
    void the_record_holds_the_time_the_event_really_ran() {
        QFETCH(QString, mode);
        QFETCH(int, minutes);
        QFETCH(int, on_time);
        QFETCH(int, held_ms);
        QFETCH(bool, paused);
        QFETCH(bool, by_next);
        QFETCH(qint64, used);
        QFETCH(qint64, extra);
        TimerFixture f;
        f.settings.selected_mode = mode;
        TimerScreenOne& t = f.start(rows_of({{"ALPHA", minutes}, {"BETA", 5}}));
        f.seconds_on_time(t, on_time);
        QCOMPARE(t.get_in_time_up(), on_time >= minutes * 60);
        if (paused) t.pause_event();
        f.clock.set_ms(on_time * 1000 + held_ms);  // no tick has run since
        if (by_next)
            t.next_event(1);
        else
            t.timer_destroy();
        const QList<AnalysisRow> records = f.records();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].title, "ALPHA");
        QCOMPARE(records[0].time_used, used);
        QCOMPARE(records[0].extra_time, extra);
        if (by_next) {
            // The next event counts from its own first second, and its overrun
            // from 0.
            QCOMPARE(t.get_time_str().text(), mode == "Count Down" ? "05:00" : "00:00");
            QCOMPARE(t.get_count_down_run().due_ticks() + t.get_count_up_run().due_ticks(), 0);
            QCOMPARE(t.get_time_up_t(), 0);
        }
    }

    // Paused in the last second and resumed before the pending tick fires:
    // the tick left from before the pause must go, or the time-up phase would
    // begin twice.
    void a_resume_in_the_last_second_times_up_once() {
        TimerFixture f;
        TimerScreenOne& t = f.start(rows_of({{"SERMON", 1}}));
        TimerFixture::seconds(t, 59);
        QCOMPARE(t.get_time_str().text(), "00:01");
        t.pause_event();
        t.pause_event();  // the tick armed before the pause is still pending
        QVERIFY(t.get_in_time_up());
        QCOMPARE(t.get_time_str().text(), "+00:00");
        QCOMPARE(TimerFixture::pending_ticks(t), 1);
        TimerFixture::seconds(t, 3);
        QCOMPARE(t.get_time_str().text(), "+00:03");
        QCOMPARE(f.notifier->sent.size(), 1);
        QCOMPARE(TimerFixture::pending_ticks(t), 1);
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
