// The Open window: listing, showing and deleting saved schedules, on a real
// store with the prompter scripted.
#include <QDialog>
#include <QFocusEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include "frontdesk/testing/main_window_fixture.h"
#include "frontdesk/tests/test_schedules_support.h"

using namespace schedules_test;

namespace {

// Two saved schedules and the working list.
void three_schedules(TavrinDb& db) {
    // OPENING and TALK share "morning", and NEWS is alone in "evening". SPARE is given no name,
    // and all_stored shows it stored as "uncategorized".
    db.add("OPENING", 3, "morning");
    db.add("NEWS", 3, "evening");
    db.add("TALK", 3, "morning");
    db.add("SPARE", 3);
}

// stored() gives title:category pairs in store order, separated by spaces.
const QString all_stored = "OPENING:morning NEWS:evening TALK:morning SPARE:uncategorized";
// Boxes are recorded as "kind Title: text", and these strings must match them exactly.
const QString delete_question = "question Delete: 'Really want to delete Schedule?'";
const QString deleted = "information Delete: Schedule Deleted";

// Reads column 0 of every top-level row, from the top down.
QStringList names(const TavrinWindow& w) {
    QStringList out;
    for (int row = 0; row < w.open_dialog().category_list()->topLevelItemCount(); ++row)
        out << w.open_dialog().category_list()->topLevelItem(row)->text(0);
    return out;
}

// Matches the name exactly and gives null when it is absent, which lets the tests check that a
// deleted schedule has left the list.
QTreeWidgetItem* row_named(const TavrinWindow& w, const QString& name) {
    const QList<QTreeWidgetItem*> found = w.open_dialog().category_list()->findItems(name, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

// Chooses the row of `name` as the operator does: a click on it.
void click(TavrinWindow& w, const QString& name) {
    QTreeWidgetItem* row = row_named(w, name);
    // On failure this returns from click only and records the failure with the missing name.
    QVERIFY2(row, qPrintable(name));
    // The click lands at the centre of the row's rectangle in viewport coordinates. It goes
    // through the view's own mouse handling, so the current and selected row change as they would
    // for a person.
    QTest::mouseClick(w.open_dialog().category_list()->viewport(), Qt::LeftButton, {},
                      w.open_dialog().category_list()->visualItemRect(row).center());
}

// Gives the list the focus by the keyboard (Tab), which makes a view pick a
// current row by itself.
void focus_list(TavrinWindow& w) {
    // The event is sent straight to the list with the Tab reason, without a real change of focus.
    QFocusEvent focus_in(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w.open_dialog().category_list(), &focus_in);
}

void press(TavrinWindow& w, const QString& button) {
    // Buttons are found by object name ("OK" or "DELETE") inside the Open dialog.
    w.open_dialog().open_schedule_window()->findChild<QPushButton*>(button)->click();
}

}  // namespace

class TestSchedulesOpen : public QObject {
    Q_OBJECT

  private slots:
    void open_window_is_built() {
        // The three names are added as morning, evening, apple, but they are expected in
        // alphabetical order, which shows the list is sorted.
        MainWindowFixture f([](TavrinDb& db) {
            db.add("OPENING", 3, "morning");
            db.add("NEWS", 3, "evening");
            db.add("QUIZ", 3, "apple");
        });
        TavrinWindow& w = f.w();
        w.open_schedule();

        QDialog* dialog = w.open_dialog().open_schedule_window();
        // check_dialog reports failures itself, so the test stops at once instead of reading a
        // broken dialog.
        check_dialog(dialog, w, "Open", QSize(300, 200));
        if (QTest::currentTestFailed()) return;
        QCOMPARE(w.open_dialog().category_list()->headerItem()->text(0), QString("Saved Schedule"));
        QCOMPARE(w.open_dialog().category_list()->headerItem()->textAlignment(0), int(Qt::AlignCenter));
        QCOMPARE(names(w), (QStringList{"apple", "evening", "morning"}));
        const QColor silver("#C0C0C0");
        // Rows alternate: even indexes carry "even" in UserRole and a silver background, odd ones
        // carry "odd" and another background.
        for (int row = 0; row < 3; ++row) {
            QTreeWidgetItem* item = w.open_dialog().category_list()->topLevelItem(row);
            const bool even = row % 2 == 0;
            QCOMPARE(item->data(0, Qt::UserRole).toString(), even ? QString("even") : QString("odd"));
            QCOMPARE(item->background(0).color() == silver, even);
        }
        // Neither button is auto-default, so Return in the list does not press one of them.
        for (const char* button : {"OK", "DELETE"})
            QVERIFY(!dialog->findChild<QPushButton*>(button)->autoDefault());
        // The window opens with no current row and no selection, so nothing is chosen until the
        // operator picks a row.
        QVERIFY(!w.open_dialog().category_list()->currentItem());
        QVERIFY(w.open_dialog().category_list()->selectedItems().isEmpty());
        QVERIFY(f.prompter.records.isEmpty());
    }

    void ok_shows_the_chosen_schedule_data() {
        QTest::addColumn<bool>("by_keys");
        QTest::addColumn<bool>("focused");
        QTest::newRow("clicked") << false << false;
        QTest::newRow("moved to with the keys") << true << false;
        // The focus makes no row current: the first key lands on the first row.
        QTest::newRow("moved to with the keys after the list got the focus") << true << true;
    }
    void ok_shows_the_chosen_schedule() {
        QFETCH(bool, by_keys);
        QFETCH(bool, focused);
        MainWindowFixture f(three_schedules);
        TavrinWindow& w = f.w();
        w.open_schedule();
        // The working list appears as "uncategorized", sorted after the two named schedules.
        QCOMPARE(names(w), (QStringList{"evening", "morning", "uncategorized"}));
        if (focused) focus_list(w);
        if (by_keys) {
            // With no current row, the first Down lands on "evening" and the second on "morning",
            // the same row the click case chooses.
            QTest::keyClick(w.open_dialog().category_list(), Qt::Key_Down);
            QTest::keyClick(w.open_dialog().category_list(), Qt::Key_Down);
        } else {
            click(w, "morning");
        }
        press(w, "OK");

        // Only morning's events are shown, numbered again from 0 in store order.
        QCOMPARE(w.selected_category(), QString("morning"));
        QCOMPARE(shown(w), QString("0:OPENING 1:TALK"));
        // This flushes deferred deletion so that the closed dialog's pointer reads null.
        finish_deletes();
        QVERIFY(!w.open_dialog().open_schedule_window());
        QVERIFY(f.prompter.records.isEmpty());
    }

    void ok_without_a_choice_changes_nothing_data() {
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("empty_store");
        QTest::newRow("nothing chosen") << false << false;
        QTest::newRow("the list got the focus, nothing clicked") << true << false;
        QTest::newRow("empty store") << false << true;
    }
    void ok_without_a_choice_changes_nothing() {
        QFETCH(bool, focused);
        QFETCH(bool, empty_store);
        MainWindowFixture f([empty_store](TavrinDb& db) {
            if (!empty_store) three_schedules(db);
        });
        TavrinWindow& w = f.w();
        // The list shown before opening is kept, so the test can prove that it did not change.
        const QString before = shown(w);
        w.open_schedule();
        if (focused) focus_list(w);
        // DELETE with nothing chosen asks no question and deletes nothing, and OK then just closes
        // the window.
        press(w, "DELETE");
        press(w, "OK");

        QVERIFY(f.prompter.records.isEmpty());
        QCOMPARE(w.selected_category(), QString("uncategorized"));
        QCOMPARE(shown(w), before);
        finish_deletes();
        QVERIFY(!w.open_dialog().open_schedule_window());
    }

    void delete_category_data() {
        QTest::addColumn<QString>("shown_category");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("expected_boxes");
        QTest::addColumn<QString>("stored_after");
        QTest::addColumn<QString>("category_after");
        QTest::addColumn<QString>("shown_after");
        const QString morning_rows = "0:OPENING 1:TALK";
        // When another schedule is deleted, the shown one stays.
        QTest::newRow("another schedule, No")
            << "morning"
            << "evening" << false << QStringList{delete_question} << all_stored << "morning" << morning_rows;
        QTest::newRow("another schedule, Yes") << "morning"
                                               << "evening" << true << QStringList{delete_question, deleted}
                                               << "OPENING:morning TALK:morning SPARE:uncategorized"
                                               << "morning" << morning_rows;
        // Deleting the shown schedule switches to the working list, which shows "0:SPARE".
        // Deleting the working list while it is shown empties it and leaves the category as it
        // was.
        QTest::newRow("the shown schedule, No")
            << "morning"
            << "morning" << false << QStringList{delete_question} << all_stored << "morning" << morning_rows;
        QTest::newRow("the shown schedule, Yes: the working list is shown")
            << "morning"
            << "morning" << true << QStringList{delete_question, deleted}
            << "NEWS:evening SPARE:uncategorized"
            << "uncategorized"
            << "0:SPARE";
        QTest::newRow("the working list while it is shown, Yes")
            << "uncategorized"
            << "uncategorized" << true << QStringList{delete_question, deleted}
            << "OPENING:morning NEWS:evening TALK:morning"
            << "uncategorized"
            << "";
    }
    void delete_category() {
        QFETCH(QString, shown_category);
        QFETCH(QString, chosen);
        QFETCH(bool, yes);
        QFETCH(QStringList, expected_boxes);
        QFETCH(QString, stored_after);
        QFETCH(QString, category_after);
        QFETCH(QString, shown_after);
        MainWindowFixture f(three_schedules);
        TavrinWindow& w = f.w();
        // The chosen category is shown first, so the Open window works on top of a schedule
        // already in view.
        w.set_selected_category(shown_category);
        w.view_events();
        w.open_schedule();
        click(w, chosen);
        // The answer to the confirmation question is scripted: true means Yes.
        f.prompter.answer({yes});
        press(w, "DELETE");

        QCOMPARE(boxes(f.prompter), expected_boxes);
        QCOMPARE(stored(f.db->database_path()), stored_after);
        QCOMPARE(w.selected_category(), category_after);
        QCOMPARE(shown(w), shown_after);
        // The Open window stays open after DELETE, whatever the answer.
        QVERIFY(w.open_dialog().open_schedule_window() &&
                w.open_dialog().open_schedule_window()->isVisible());
        // The chosen row leaves the list only when the deletion was confirmed.
        QCOMPARE(bool(row_named(w, chosen)), !yes);

        // After a deletion the list was refilled and holds no choice: "OK"
        // closes the window and changes nothing.
        press(w, "OK");
        // After No, the clicked choice is still live, so OK switches to the chosen schedule.
        QCOMPARE(w.selected_category(), yes ? category_after : chosen);
        finish_deletes();
        QVERIFY(!w.open_dialog().open_schedule_window());
    }

    void deleting_the_last_schedule_empties_the_list() {
        MainWindowFixture f([](TavrinDb& db) { db.add("OPENING", 3, "morning"); });
        TavrinWindow& w = f.w();
        w.open_schedule();
        click(w, "morning");
        f.prompter.answer({true});
        press(w, "DELETE");
        QCOMPARE(boxes(f.prompter), (QStringList{delete_question, deleted}));
        // Deleting the only schedule leaves both the list and the store empty.
        QCOMPARE(names(w), QStringList{});
        QCOMPARE(stored(f.db->database_path()), QString());
    }

    void escape_closes_without_a_change() {
        MainWindowFixture f(three_schedules);
        TavrinWindow& w = f.w();
        w.open_schedule();
        click(w, "morning");
        // Escape with a row chosen still changes neither the category, the shown list nor the
        // store.
        QTest::keyClick(w.open_dialog().category_list(), Qt::Key_Escape);
        finish_deletes();
        QVERIFY(!w.open_dialog().open_schedule_window());
        QCOMPARE(w.selected_category(), QString("uncategorized"));
        QCOMPARE(shown(w), QString("0:SPARE"));
        QCOMPARE(stored(f.db->database_path()), all_stored);
        QVERIFY(f.prompter.records.isEmpty());
    }
};

QTEST_MAIN(TestSchedulesOpen)
#include "test_schedules_open.moc"
