// "Run Schedule": which selection starts the schedule timer, what it is
// handed, and the run buttons while it runs and after it closes.
#include <QApplication>
#include <QPushButton>
#include <QTreeWidget>

#include "frontdesk/testing/main_window_fixture.h"
#include "stageclock/timer_screen_one.h"

namespace {

// Three events of 5, 30 and 2 minutes. SERMON is at position 1, and its 30 minutes are what the
// timer shows as "30:00".
void add_three(TavrinDb& db) {
    db.add("WELCOME", 5);
    db.add("SERMON", 30);
    db.add("CLOSING", 2);
}

// Unlike the impromptu lookup, this one has no name or visibility filter: any top-level window
// with a TimerScreenOne child counts.
TimerScreenOne* running_timer() {
    for (QWidget* window : QApplication::topLevelWidgets())
        for (QObject* child : window->children())
            if (auto* timer = dynamic_cast<TimerScreenOne*>(child)) return timer;
    return nullptr;
}

// Builds a selection from the row's four columns in the field order of EventListRow. Columns 0, 1
// and 3 are parsed as numbers and column 2 is taken as text.
EventListRow row_of(const QTreeWidget* list, int position) {
    const QTreeWidgetItem* item = list->topLevelItem(position);
    return {item->text(0).toLongLong(), item->text(1).toLongLong(), item->text(2),
            item->text(3).toLongLong()};
}

}  // namespace

class RunTimerTest : public QObject {
    Q_OBJECT
  private slots:
    void runs_from_the_selected_row_and_gives_the_buttons_back() {
        MainWindowFixture f(add_three);
        TavrinWindow& w = f.w();
        // A day and a month of one digit each: the date keeps two digits for both.
        w.set_today([] { return QDate(2027, 3, 7); });
        // Selects the second row, SERMON, so the run starts in the middle of the schedule.
        w.set_selected_row(row_of(w.event_list(), 1));
        w.run_timer();
        TimerScreenOne* timer = running_timer();
        QVERIFY(timer);
        QVERIFY(f.prompter.records.isEmpty());
        QVERIFY(!w.start_button()->isEnabled());
        QVERIFY(!w.impromptu_button()->isEnabled());
        QCOMPARE(timer->get_schedule().size(), 3);  // the rows above the selected one too
        QCOMPARE(timer->get_index(), 1);
        QCOMPARE(timer->get_start_event().event_title, "SERMON");
        QCOMPARE(timer->get_time_str().text(), "30:00");
        // The date is day/month/year with two digits each: 7 March 2027 gives "07/03/2027".
        QCOMPARE(timer->get_run().date, "07/03/2027");
        QCOMPARE(timer->get_tavrindb(), f.db.get());
        QCOMPARE(timer->get_tavrinwindow(), &w);

        // Escape on the timer's window closes it. The run buttons come back before any deferred
        // deletion.
        QTest::keyClick(timer->get_timer_one(), Qt::Key_Escape);
        QVERIFY(w.start_button()->isEnabled());
        QVERIFY(w.impromptu_button()->isEnabled());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!running_timer());
    }

    // Only a row that the list shows as it was chosen starts a run.
    void selection_not_in_the_list_asks_for_one_data() {
        // Three ways to fail. Position -1 makes no selection at all. Position 3 is past the three
        // rows. Position 0 with the store id moved by 1000 names an id that the first row does not
        // have.
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("store_id_change");
        QTest::newRow("nothing selected") << qint64(-1) << qint64(0);
        QTest::newRow("past the end") << qint64(3) << qint64(0);
        QTest::newRow("another event there now") << qint64(0) << qint64(1000);
    }
    void selection_not_in_the_list_asks_for_one() {
        QFETCH(qint64, position);
        QFETCH(qint64, store_id_change);
        MainWindowFixture f(add_three);
        TavrinWindow& w = f.w();
        // The selection is built from the first row and then changed, so the list itself keeps its
        // three rows.
        if (position >= 0) {
            EventListRow row = row_of(w.event_list(), 0);
            row.sn = position;
            row.db_id += store_id_change;
            w.set_selected_row(row);
        }
        w.run_timer();
        // Exactly one "Select" box is shown, and no timer is built.
        QCOMPARE(f.prompter.titles(), QStringList{"Select"});
        QCOMPARE(f.prompter.records[0].text, "Please select an event to start from");
        QVERIFY(!running_timer());
        QVERIFY(w.start_button()->isEnabled());
        QVERIFY(w.impromptu_button()->isEnabled());
    }
};

QTEST_MAIN(RunTimerTest)
#include "test_run_timer.moc"
