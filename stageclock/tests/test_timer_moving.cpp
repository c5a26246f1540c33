// Moving between events: which buttons and keys act where, what the lines
// show, and what a move resets.
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

#include "stageclock/tests/timer_fixture.h"
#include "timerkit/settings_table.h"
#include "timerkit/testing/focus_reading.h"

namespace {

// Three-event schedule shared by most tests, at positions 0 to 2, lasting five, ten and two
// minutes, so a full clock reads "05:00", "10:00" or "02:00".
QList<EventListRow> three() { return rows_of({{"WELCOME", 5}, {"007", 10}, {"Q&A", 2}}); }

// Sends the key press straight to the window, without going through focus. Setting held marks the
// event as an autorepeat, the way a key kept down arrives.
void press(QWidget* window, Qt::Key key, bool held = false) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(), held);
    QApplication::sendEvent(window, &event);
}

}  // namespace

class TimerMovingTest : public QObject {
    Q_OBJECT
  private slots:
    // Each row gives a schedule length, a start position, whether PREVIOUS and NEXT are enabled
    // (and so whether Left and Right are bound), and the title and next line expected in both
    // windows. Any length other than 3 means the one-event SERMON schedule. The last event's next
    // line reads "NEXT: NONE".
    void navigation_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<bool>("next");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("next_line");
        QTest::newRow("first of three") << 3 << 0 << false << true << "WELCOME"
                                        << "NEXT: 007";
        QTest::newRow("middle of three") << 3 << 1 << true << true << "007"
                                         << "NEXT: Q&A";
        QTest::newRow("last of three") << 3 << 2 << true << false << "Q&A"
                                       << "NEXT: NONE";
        QTest::newRow("only event") << 1 << 0 << false << false << "SERMON"
                                    << "NEXT: NONE";
    }
    // Each arrow key acts exactly when its button is enabled.
    void navigation() {
        QFETCH(int, length);
        // The length is fetched first because the rows depend on it.
        const QList<EventListRow> rows = length == 3 ? three() : rows_of({{"SERMON", 5}});
        QFETCH(int, position);
        QFETCH(bool, previous);
        QFETCH(bool, next);
        QFETCH(QString, title);
        QFETCH(QString, next_line);
        // Each key gets a fresh fixture, so Right starts from the same position as Left did and
        // not from where Left moved.
        for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right}) {
            TimerFixture f;
            TimerScreenOne& t = f.start(rows, position);
            QCOMPARE(t.get_index(), position);
            QCOMPARE(t.get_previous_button()->isEnabled(), previous);
            QCOMPARE(t.get_next_button()->isEnabled(), next);
            // The key bindings are checked beside the buttons, because a key must act exactly when
            // its button is enabled.
            QCOMPARE(t.get_timer_one()->is_bound(Qt::Key_Left), previous);
            QCOMPARE(t.get_timer_one()->is_bound(Qt::Key_Right), next);
            QCOMPARE(t.get_title_label()->text(), title);
            QCOMPARE(t.get_screentwo()->title_label()->text(), title);
            QCOMPARE(t.get_next_label()->text(), next_line);
            QCOMPARE(t.get_screentwo()->next_label()->text(), next_line);

            press(t.get_timer_one(), key);
            const bool acts = key == Qt::Key_Left ? previous : next;
            // For example, "middle of three" with Left gives acts true and expected 0. "Last of
            // three" with Right gives acts false, so expected stays 2. Expected therefore never
            // leaves the rows, and rows.at stays in range.
            const int expected = position + (acts ? (key == Qt::Key_Left ? -1 : 1) : 0);
            QCOMPARE(t.get_index(), expected);
            QCOMPARE(t.get_start_event().event_title, rows.at(expected).event_title);
        }
    }

    // Two NEXT clicks from position 0 reach the last event, where NEXT turns off. PREVIOUS then
    // returns to position 1 with its full ten minutes.
    void buttons_move_like_the_keys() {
        TimerFixture f;
        TimerScreenOne& t = f.start(three(), 0);
        t.get_next_button()->click();
        t.get_next_button()->click();
        QCOMPARE(t.get_index(), 2);
        QVERIFY(!t.get_next_button()->isEnabled());
        t.get_previous_button()->click();
        QCOMPARE(t.get_index(), 1);
        QCOMPARE(t.get_time_str().text(), "10:00");
    }

    // The last event reached from the first (a schedule of two, where the
    // first event had no Left) goes back with Left as with PREVIOUS.
    void left_goes_back_from_the_last_event_reached() {
        TimerFixture f;
        // In a two-event schedule, Left starts unbound at position 0. After Right reaches position
        // 1, Left must be bound and must restore the first event's title and full three minutes.
        TimerScreenOne& t = f.start(rows_of({{"OPENING", 3}, {"CLOSING", 4}}), 0);
        QVERIFY(!t.get_timer_one()->is_bound(Qt::Key_Left));
        press(t.get_timer_one(), Qt::Key_Right);
        QCOMPARE(t.get_index(), 1);
        QVERIFY(t.get_previous_button()->isEnabled());
        press(t.get_timer_one(), Qt::Key_Left);
        QCOMPARE(t.get_index(), 0);
        QCOMPARE(t.get_title_label()->text(), "OPENING");
        QCOMPARE(t.get_time_str().text(), "03:00");
    }

    void holding_right_stops_at_the_last_event() {
        TimerFixture f;
        // Six autorepeated Right presses on four events: the first three move from 0 to 3, and the
        // other three find Right unbound on the last event. After all the moves, exactly one tick
        // is still pending.
        TimerScreenOne& t = f.start(rows_of({{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}}), 0);
        for (int repeat = 0; repeat < 6; ++repeat) press(t.get_timer_one(), Qt::Key_Right, true);
        QCOMPARE(t.get_index(), 3);
        QCOMPARE(t.get_time_str().text(), "04:00");
        QCOMPARE(TimerFixture::pending_ticks(t), 1);
    }

    void a_move_while_paused_counts_at_once() {
        TimerFixture f;
        TimerScreenOne& t = f.start(three(), 0);
        // Counts four seconds and then pauses, so the move happens while paused.
        TimerFixture::seconds(t, 4);
        t.pause_event();
        press(t.get_timer_one(), Qt::Key_Right);
        // The move clears the pause: the button reads PAUSE again, and the clock shows 007's full
        // ten minutes.
        QVERIFY(!t.get_pause_value());
        QCOMPARE(t.get_pause_button()->text(), "PAUSE");
        QCOMPARE(t.get_time_str().text(), "10:00");
        QCOMPARE(t.get_time_used(), 1);
        // One second later the clock reads "09:59", so counting went on with no Space needed to
        // resume.
        TimerFixture::seconds(t, 1);
        QCOMPARE(t.get_time_str().text(), "09:59");
    }

    void a_move_ends_the_time_up_phase() {
        TimerFixture f;
        // A and B have no time, so five seconds after the start the clock is in the time-up phase.
        // Moving to B keeps that phase, and only C's three minutes end it.
        TimerScreenOne& t = f.start(rows_of({{"A", 0}, {"B", 0}, {"C", 3}}), 0);
        TimerFixture::seconds(t, 5);
        QVERIFY(t.get_in_time_up());
        press(t.get_timer_one(), Qt::Key_Right);
        QVERIFY(t.get_in_time_up());                  // B has no time either
        QCOMPARE(t.get_time_str().text(), "+00:00");  // its overrun starts again
        press(t.get_timer_one(), Qt::Key_Right);
        QVERIFY(!t.get_in_time_up());
        QCOMPARE(t.get_time_str().text(), "03:00");
        // Leaving time-up must turn back on every control that time-up turned off, restore the
        // full time font, and leave only the count-down tick pending.
        QVERIFY(t.get_pause_button()->isEnabled());
        QVERIFY(t.get_timer_one()->is_bound(Qt::Key_Space));
        QVERIFY(t.get_add_button()->isEnabled());
        QVERIFY(t.get_subtract_button()->isEnabled());
        QCOMPARE(t.get_time_label_font().point_size(), t.get_time_font_size());
        QCOMPARE(TimerFixture::pending_ticks(t), 1);
        QVERIFY(t.get_count_down_run().is_pending());
    }

    void long_events_show_whole_minutes() {
        TimerFixture f;
        // 150 minutes shows as "150:00": the minutes are not split into hours.
        TimerScreenOne& t = f.start(rows_of({{"CONCERT", 150}}));
        QCOMPARE(t.get_time_str().text(), "150:00");
    }

    // A start position past the end of the schedule shows and counts nothing
    // until Left has brought the position back to the last event.
    void a_start_past_the_end_waits_for_left() {
        TimerFixture f;
        // Position 5 lies past the last index, 2. The index stays 5, both lines stay empty, no
        // tick runs and both move buttons are off, yet PAUSE stays enabled.
        TimerScreenOne& t = f.start(three(), 5);
        QCOMPARE(t.get_index(), 5);
        QCOMPARE(t.get_time_label()->text(), "");
        QCOMPARE(t.get_title_label()->text(), "");
        QCOMPARE(TimerFixture::pending_ticks(t), 0);
        QVERIFY(!t.get_previous_button()->isEnabled() && !t.get_next_button()->isEnabled());
        QVERIFY(t.get_pause_button()->isEnabled());
        // Two Lefts take the position from 5 through 4 to 3, which is still past the end, so
        // nothing counts yet.
        press(t.get_timer_one(), Qt::Key_Left);
        press(t.get_timer_one(), Qt::Key_Left);
        QCOMPARE(t.get_index(), 3);
        QCOMPARE(TimerFixture::pending_ticks(t), 0);
        // The third Left reaches index 2, the last real event. Q&A shows with its two minutes,
        // PREVIOUS is enabled and NEXT is not.
        press(t.get_timer_one(), Qt::Key_Left);
        QCOMPARE(t.get_index(), 2);
        QCOMPARE(t.get_title_label()->text(), "Q&A");
        QCOMPARE(t.get_time_str().text(), "02:00");
        QVERIFY(t.get_previous_button()->isEnabled() && !t.get_next_button()->isEnabled());
    }

    // What a screen reader reads of the focus: the window's title as its name,
    // the title line shown and the clock as its description, as they stand;
    // and what it is told to speak: the event's title and clock at each move,
    // what the pause button says at a pause and a resume, the time-up text as
    // the phase begins, nothing as the clock counts.
    void the_focus_tells_the_title_shown_and_the_clock_data() {
        // display is the labels setting. title is the prefix expected in the focus description:
        // "WELCOME, " when the title line is shown, and empty when it is hidden.
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("title");
        QTest::newRow("title shown") << QString(setting::title_time_next) << "WELCOME, ";
        QTest::newRow("title hidden") << QString(setting::time_and_next) << "";
    }
    void the_focus_tells_the_title_shown_and_the_clock() {
        QFETCH(QString, display);
        QFETCH(QString, title);
        TimerFixture f;
        f.settings.selected_labels = display;
        TimerScreenOne& t = f.start(three(), 0);
        // Waits up to 30 seconds for the control window to hold focus, because focus_text reads
        // from the focused widget.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), t.get_timer_one(), 30000);
        QCOMPARE(focus_text(QAccessible::Name), "Timer");
        QCOMPARE(focus_text(QAccessible::Description), title + "05:00");
        // The spoken text always carries the title, even in the row where the description leaves
        // it out.
        QCOMPARE(f.reader.take(), QStringList{"WELCOME, 05:00"});
        QCOMPARE(f.reader.last_focus(), t.get_timer_one());

        TimerFixture::seconds(t, 3);
        QCOMPARE(focus_text(QAccessible::Description), title + "04:57");
        // Three seconds of counting change the description but add nothing to speech.
        QCOMPARE(f.reader.take(), QStringList{});

        press(t.get_timer_one(), Qt::Key_Right);
        QCOMPARE(focus_text(QAccessible::Name), "Timer");
        // In the "title shown" row, replace turns the prefix into "007, ". In the "title hidden"
        // row the empty prefix stays empty.
        QCOMPARE(focus_text(QAccessible::Description), QString(title).replace("WELCOME", "007") + "10:00");
        t.get_previous_button()->click();
        QCOMPARE(focus_text(QAccessible::Description), title + "05:00");
        t.get_next_button()->click();
        press(t.get_timer_one(), Qt::Key_Left);
        // Right, PREVIOUS, NEXT and Left each announce the event they reach, in that order.
        QCOMPARE(f.reader.take(),
                 (QStringList{"007, 10:00", "WELCOME, 05:00", "007, 10:00", "WELCOME, 05:00"}));

        // Two Space presses and two PAUSE clicks alternate pause and resume. Each one announces
        // the pause button's new text: RESUME after a pause, PAUSE after a resume.
        QTest::keyClick(t.get_timer_one(), Qt::Key_Space);
        QTest::keyClick(t.get_timer_one(), Qt::Key_Space);
        t.get_pause_button()->click();
        t.get_pause_button()->click();
        QCOMPARE(f.reader.take(), (QStringList{"RESUME", "PAUSE", "RESUME", "PAUSE"}));

        // The time-up phase shows its text above the clock in every display.
        TimerFixture::seconds(t, 5 * 60 + 3);
        // The last Left reset WELCOME to 05:00, so 303 seconds run its 300 and go on into time-up.
        // The description is compared with whatever overrun the clock shows, while speech holds
        // only the "+00:00" said as the phase began.
        QVERIFY(t.get_in_time_up());
        QCOMPARE(focus_text(QAccessible::Description),
                 f.settings.time_up_text + ", " + t.get_time_str().text());
        QCOMPARE(f.reader.take(), QStringList{f.settings.time_up_text + ", +00:00"});
    }

    void an_empty_schedule_counts_nothing() {
        TimerFixture f;
        // With an empty list, the fixture's start still passes a row of its own for position 0.
        // Even so, no key, not even two Spaces, starts a tick, and no analysis record is written
        // for the settings' date.
        TimerScreenOne& t = f.start({}, 0);
        QCOMPARE(TimerFixture::pending_ticks(t), 0);
        press(t.get_timer_one(), Qt::Key_Left);
        press(t.get_timer_one(), Qt::Key_Right);
        press(t.get_timer_one(), Qt::Key_Space);
        press(t.get_timer_one(), Qt::Key_Space);
        QCOMPARE(TimerFixture::pending_ticks(t), 0);
        QVERIFY(f.records().isEmpty());
    }
};

QTEST_MAIN(TimerMovingTest)
#include "test_timer_moving.moc"
