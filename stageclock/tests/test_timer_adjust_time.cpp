// Added and subtracted minutes: the subtract menu's offers, what a choice
// changes, and the analysis records of events whose time was changed.
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "stageclock/tests/timer_fixture.h"

namespace {

// Triggers the first entry reading `minutes`, as a click on it would. The entries must already
// exist, which is why subtract menus are opened first.
void choose(QToolButton* button, int minutes) {
    for (QAction* entry : button->menu()->actions())
        if (entry->text() == QString::number(minutes)) return entry->trigger();
    QFAIL(qPrintable("no entry " + QString::number(minutes)));
}

// Opens the subtract menu as a press does, and chooses `minutes`.
void subtract(TimerScreenOne& t, int minutes) {
    t.get_subtract_button()->menu()->popup(QPoint(0, 0));
    choose(t.get_subtract_button(), minutes);
    t.get_subtract_button()->menu()->close();
}

}  // namespace

class TimerAdjustTimeTest : public QObject {
    Q_OBJECT
  private slots:
    void subtract_offers_data() {
        QTest::addColumn<int>("event_time");
        QTest::addColumn<QList<int>>("offers");
        // Offers are the whole minutes left, stepping down by a quarter of them, rounded down at
        // each halving. 600 s is 10 minutes, 10/2/2 = 2, so the offers are 10, 8, 6, 4, 2. 59940 s
        // is 999 minutes with a step of 249, down to 3. From 120 to 239 s the step is 0, so only 1
        // is offered.
        const QList<std::pair<int, QList<int>>> table = {
            {0, {0}},
            {119, {0}},
            {120, {1}},
            {239, {1}},
            {240, {4, 3, 2, 1}},
            {299, {4, 3, 2, 1}},
            {300, {5, 4, 3, 2, 1}},
            {420, {7, 6, 5, 4, 3, 2, 1}},
            {480, {8, 6, 4, 2}},
            {540, {9, 7, 5, 3, 1}},
            {600, {10, 8, 6, 4, 2}},
            {959, {15, 12, 9, 6, 3}},
            {1200, {20, 15, 10, 5}},
            {2459, {40, 30, 20, 10}},
            {3600, {60, 45, 30, 15}},
            {59940, {999, 750, 501, 252, 3}},
            {-1, {0}},
            {-119, {0}},
            {-120, {0}},
            {-600, {0}},
            {-3600, {0}},
        };
        for (const auto& [seconds, offers] : table) QTest::addRow("%d s", seconds) << seconds << offers;
    }
    void subtract_offers() {
        QFETCH(int, event_time);
        QFETCH(QList<int>, offers);
        QCOMPARE(TimerScreenOne::subtract_offers(event_time), offers);
        if (event_time < 0) return;  // no run gets there: the clock stops at zero
        // A run counted down to `event_time` seconds left offers the same.
        TimerFixture f;
        // The event is one minute longer than event_time and runs for minutes * 60 - 1 -
        // event_time seconds, since the start tick already takes one. For 600 s, an 11-minute
        // event runs 59 seconds.
        const int minutes = event_time / 60 + 1;
        TimerScreenOne& t = f.start(rows_of({{"WELCOME", minutes}}));
        TimerFixture::seconds(t, minutes * 60 - 1 - event_time);
        QCOMPARE(t.get_event_time(), event_time);
        t.get_subtract_button()->menu()->popup(QPoint(0, 0));  // rebuilt as it opens
        QCOMPARE(t.get_subtract_time_options(), offers);
        QList<int> shown;
        for (QAction* entry : t.get_subtract_button()->menu()->actions()) {
            shown.append(entry->text().toInt());
            // Each rebuild resets the choice to 0 in a new group, so no entry starts checked.
            QVERIFY(!entry->isChecked());
        }
        QCOMPARE(shown, offers);
        t.get_subtract_button()->menu()->close();
    }

    void the_menu_follows_the_time_left_at_each_press() {
        TimerFixture f;
        TimerScreenOne& t = f.start(rows_of({{"WELCOME", 11}}));
        TimerFixture::seconds(t, 59);  // 10:01 shown: 10 minutes left
        t.get_subtract_button()->menu()->popup(QPoint(0, 0));
        QCOMPARE(t.get_subtract_time_options(), QList<int>({10, 8, 6, 4, 2}));
        choose(t.get_subtract_button(), 10);
        t.get_subtract_button()->menu()->close();
        // 600 - 10 * 60 leaves 0, and time_given drops from 660 to 60. The clock enters time-up
        // only at the next tick.
        QCOMPARE(t.get_event_time(), 0);
        QCOMPARE(t.get_time_given(), 60);
        t.get_subtract_button()->menu()->popup(QPoint(0, 0));
        QCOMPARE(t.get_subtract_time_options(), QList<int>{0});
        t.get_subtract_button()->menu()->close();
        TimerFixture::seconds(t, 1);
        QVERIFY(t.get_in_time_up());
    }

    void subtracting_0_changes_nothing() {
        TimerFixture f;
        TimerScreenOne& t = f.start(rows_of({{"WELCOME", 1}}));
        subtract(t, 0);
        // The start tick has already taken one second from 60.
        QCOMPARE(t.get_event_time(), 59);
        QCOMPARE(t.get_time_given(), 60);
    }

    void count_up_offers_follow_the_allowance() {
        TimerFixture f;
        f.settings.selected_mode = "Count Up";
        TimerScreenOne& t = f.start(rows_of({{"WELCOME", 10}}));
        TimerFixture::seconds(t, 539);  // 9 counted minutes
        t.get_subtract_button()->menu()->popup(QPoint(0, 0));
        // In count-up the offers follow the 10-minute allowance, not the 9 counted minutes. Taking
        // 2 leaves 480 s, already below the 540 counted, so the next tick is time-up.
        QCOMPARE(t.get_subtract_time_options(), QList<int>({10, 8, 6, 4, 2}));
        choose(t.get_subtract_button(), 2);
        t.get_subtract_button()->menu()->close();
        QVERIFY(!t.get_in_time_up());
        TimerFixture::seconds(t, 1);
        QVERIFY(t.get_in_time_up());
    }

    void added_minutes_show_at_the_next_tick_and_add_up() {
        TimerFixture f;
        TimerScreenOne& t = f.start(rows_of({{"WELCOME", 5}}));
        TimerFixture::seconds(t, 1);
        QCOMPARE(t.get_time_str().text(), "04:59");
        choose(t.get_add_button(), 5);
        // event_time is 598 now, but the label waits for the next tick.
        QCOMPARE(t.get_time_str().text(), "04:59");
        TimerFixture::seconds(t, 1);
        QCOMPARE(t.get_time_str().text(), "09:58");
        QCOMPARE(t.get_time_given(), 600);
        choose(t.get_add_button(), 30);
        choose(t.get_add_button(), 25);
        QCOMPARE(t.get_time_given(), 600 + 55 * 60);
        QVERIFY(t.get_add_button()->menu()->actions().at(2 - 1)->isChecked());  // 25, chosen last
    }

    void minutes_added_while_paused_show_on_resume() {
        TimerFixture f;
        TimerScreenOne& t = f.start(rows_of({{"WELCOME", 5}}));
        t.pause_event();
        choose(t.get_add_button(), 30);
        TimerFixture::seconds(t, 3);
        // The tick pending at the pause found it and armed no other, so the label stays at the
        // start tick's 05:00. Resuming shows 299 + 1800 = 2099 s.
        QCOMPARE(t.get_time_str().text(), "05:00");
        t.pause_event();
        QCOMPARE(t.get_time_str().text(), "34:59");
    }

    // Qt's menu loop keeps the clock running while a menu is open: time-up
    // closes the menu, and a choice made then changes nothing.
    void time_up_closes_an_open_menu_and_ignores_its_choice_data() {
        QTest::addColumn<bool>("add");
        QTest::newRow("add") << true;
        QTest::newRow("subtract") << false;
    }
    void time_up_closes_an_open_menu_and_ignores_its_choice() {
        QFETCH(bool, add);
        TimerFixture f;
        TimerScreenOne& t = f.start(rows_of({{"WELCOME", 5}}));
        TimerFixture::seconds(t, 179);  // 02:01 shown
        QToolButton* button = add ? t.get_add_button() : t.get_subtract_button();
        button->menu()->popup(QPoint(0, 0));
        QVERIFY(button->menu()->isVisible());
        // 120 ticks bring 120 s down to 0, and the 121st enters time-up.
        TimerFixture::seconds(t, 121);
        QVERIFY(t.get_in_time_up());
        QVERIFY(!button->menu()->isVisible());
        // The subtract menu, built when 120 s were left, offers only 1.
        choose(button, add ? 30 : 1);
        QCOMPARE(t.get_event_time(), 0);
        QCOMPARE(t.get_time_given(), 300);
        TimerFixture::seconds(t, 1);
        QCOMPARE(t.get_time_str().text(), "+00:01");
    }

    void analysis_after_added_and_subtracted_time() {
        TimerFixture f;
        TimerScreenOne& t = f.start(rows_of({{"ADDED", 10}, {"SUBTRACTED", 10}, {"LAST", 1}}));
        choose(t.get_add_button(), 5);
        // time_given is 10 + 5 = 15 minutes, which is 900 s.
        TimerFixture::seconds(t, 900);  // 900 counted, then the first overrun tick
        QCOMPARE(t.get_time_str().text(), "+00:00");
        t.get_next_button()->click();

        TimerFixture::seconds(t, 119);  // 120 counted
        // The 480 s left become 240, and time_given of 600 becomes 360.
        subtract(t, 4);
        TimerFixture::seconds(t, 240);  // 04:00 down to 00:01, no overrun yet
        QCOMPARE(t.get_time_str().text(), "00:01");
        t.get_next_button()->click();

        const QList<AnalysisRow> records = f.records();
        // LAST is still on screen; only a move or a close writes its record.
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[0].title, "ADDED");
        QCOMPARE(QList<qint64>({records[0].time_given, records[0].time_used, records[0].extra_time}),
                 QList<qint64>({900, 901, 1}));
        QCOMPARE(records[1].title, "SUBTRACTED");
        QCOMPARE(QList<qint64>({records[1].time_given, records[1].time_used, records[1].extra_time}),
                 QList<qint64>({360, 360, 0}));
    }
};

QTEST_MAIN(TimerAdjustTimeTest)
#include "test_timer_adjust_time.moc"
