// The Save Schedule window, saving a list under a name, clearing the list and
// closing the program, on a real store with the prompter scripted.
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include "frontdesk/testing/main_window_fixture.h"
#include "frontdesk/tests/test_schedules_support.h"
#include "timerkit/program_windows.h"

using namespace schedules_test;

namespace {

// Three events of 5 minutes each. Later tests refer to these rows by the ids 1, 2 and 3.
void working_list(TavrinDb& db) {
    for (const char* title : {"WELCOME", "TALK", "CLOSING"}) db.add(title, 5);
}

// The store after the three rows are saved as "morning", in store order.
const QString saved_as_morning = "WELCOME:morning TALK:morning CLOSING:morning";
const QString unsaved = "WELCOME:uncategorized TALK:uncategorized CLOSING:uncategorized";
const QString save_question = "question Save: Save current Schedule?";
const QString close_question = "question Close: Really want to close the program?";

// Types `name` into the open Save Schedule window and submits it with Return
// or with "OK".
void submit(TavrinWindow& w, const QString& name, bool by_return = true) {
    // On failure this returns from submit only, without typing anything.
    QVERIFY(w.save_dialog().save_window());
    // insert goes through the entry's editing path, so the entry's length limit applies as it
    // would to typing.
    w.save_dialog().save_schedule_entry()->insert(name);
    if (by_return)
        QTest::keyClick(w.save_dialog().save_schedule_entry(), Qt::Key_Return);
    else
        w.save_dialog().save_window()->findChild<QPushButton*>("save_button")->click();
}

// A top-level window that counts the runs of its own close operation, as a
// timer's window has one.
class StandInTimer : public QWidget {
  public:
    // The counter belongs to the test and must outlive the window.
    explicit StandInTimer(int* closes) : closes_(closes) {}

  protected:
    void closeEvent(QCloseEvent* event) override {
        // Counts every run of this window's close operation. destroy_window1 expects the count to
        // be 0.
        ++*closes_;
        event->accept();
    }

  private:
    int* closes_;
};

}  // namespace

class TestSchedulesSave : public QObject {
    Q_OBJECT

  private slots:
    void save_window_is_built_and_escape_closes_it() {
        MainWindowFixture f(working_list);
        TavrinWindow& w = f.w();
        // Opens the Save Schedule window over a list of three unsaved events.
        w.save_schedule_window();

        QDialog* dialog = w.save_dialog().save_window();
        check_dialog(dialog, w, "Save Schedule", QSize(400, 50));
        if (QTest::currentTestFailed()) return;
        auto* label = dialog->findChild<QLabel*>();
        QCOMPARE(label->text(), QString("Save as:"));
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QVERIFY(!dialog->findChild<QPushButton*>("save_button")->autoDefault());
        // The focus starts in the name entry, so typing goes there at once.
        QCOMPARE(dialog->focusWidget(), w.save_dialog().save_schedule_entry());
        QVERIFY(f.prompter.records.isEmpty());

        w.save_dialog().save_schedule_entry()->insert("morning");
        // Escape drops the typed name: nothing is stored, and the working list keeps its category.
        QTest::keyClick(w.save_dialog().save_schedule_entry(), Qt::Key_Escape);
        finish_deletes();
        QVERIFY(!w.save_dialog().save_window());
        QCOMPARE(stored(f.db->database_path()), unsaved);
        QCOMPARE(w.selected_category(), QString("uncategorized"));
        QVERIFY(f.prompter.records.isEmpty());
    }

    void empty_list_opens_no_window() {
        MainWindowFixture f;
        f.w().save_schedule_window();
        // With no events there is nothing to save, so an error box is shown instead of the window.
        QCOMPARE(boxes(f.prompter), QStringList{"information Error: Event List is Empty."});
        QVERIFY(!f.w().save_dialog().save_window());
    }

    void refused_names_data() {
        QTest::addColumn<QString>("name");
        // Names shorter than two characters are refused. The emoji is two UTF-16 units but one
        // character, and it is still refused, so the length is counted in characters.
        QTest::newRow("empty") << "";
        QTest::newRow("one letter") << "a";
        QTest::newRow("one character of two UTF-16 units") << QString::fromUcs4(U"\U0001F600");
    }
    void refused_names() {
        QFETCH(QString, name);
        MainWindowFixture f(working_list);
        TavrinWindow& w = f.w();
        w.save_schedule_window();
        submit(w, name);

        // A refused name leaves the window open with the focus back in the entry, and it stores
        // nothing.
        QCOMPARE(boxes(f.prompter), QStringList{"information Error: Please enter a name for the schedule"});
        QVERIFY(w.save_dialog().save_window() && w.save_dialog().save_window()->isVisible());
        QCOMPARE(w.save_dialog().save_window()->focusWidget(), w.save_dialog().save_schedule_entry());
        QCOMPARE(stored(f.db->database_path()), unsaved);
        QCOMPARE(w.selected_category(), QString("uncategorized"));
    }

    void accepted_names_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("by_return");
        QTest::addColumn<QString>("category");
        // Two blanks are accepted as they are, so names are not trimmed.
        QTest::newRow("two letters, Return") << "ab" << true << "ab";
        QTest::newRow("two blanks, OK") << "  " << false << "  ";
        // Capitals are made small. "UnCategorized" therefore becomes the working list's own name.
        QTest::newRow("capitals become small letters, the rest as typed")
            << "Morning Show 2!" << true << "morning show 2!";
        QTest::newRow("the working list's own name: it stays the working list")
            << "UnCategorized" << true << "uncategorized";
    }
    void accepted_names() {
        QFETCH(QString, name);
        QFETCH(bool, by_return);
        QFETCH(QString, category);
        MainWindowFixture f(working_list);
        TavrinWindow& w = f.w();
        w.save_schedule_window();
        submit(w, name, by_return);

        QCOMPARE(boxes(f.prompter), QStringList{"information Save: Schedule Saved"});
        finish_deletes();
        QVERIFY(!w.save_dialog().save_window());
        QCOMPARE(w.selected_category(), category);
        // All three rows move to the new category in one save.
        QCOMPARE(stored(f.db->database_path()), QString("WELCOME:%1 TALK:%1 CLOSING:%1").arg(category));
        // The shown list is unchanged by saving, apart from its category.
        QCOMPARE(shown(w), QString("0:WELCOME 1:TALK 2:CLOSING"));
    }

    void name_is_cut_to_25_characters_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("cursor_after");
        // These 25 letters fill the entry exactly.
        const QString letters = "abcdefghijklmnopqrstuvwxy";  // 25
        const QString emoji = QString::fromUcs4(U"\U0001F600");
        // Pasting 30 characters keeps the first 25 and leaves the cursor at 25.
        QTest::newRow("30 pasted") << "" << 0 << letters + "z1234" << letters << 25;
        // Typing at the start of a full name keeps the new letter and drops the last one, so "y"
        // goes and the cursor ends at 1.
        QTest::newRow("typed at the start of a full name") << letters << 0 << "Z"
                                                           << "Z" + letters.left(24) << 1;
        // At position 10 the result is 10 letters, then Z, then 14 more, which makes 25. The
        // cursor ends at 11.
        QTest::newRow("typed in the middle")
            << letters << 10 << "Z" << letters.left(10) + "Z" + letters.mid(10, 14) << 11;
        // 25 emoji are 50 UTF-16 units and all of them stay. The cursor position counts units, so
        // it ends at 50.
        QTest::newRow("25 characters outside the BMP stay")
            << "" << 0 << emoji.repeated(25) << emoji.repeated(25) << 50;
        // 24 emoji plus "a" plus an emoji make 26 characters. The last emoji is dropped whole,
        // never half of a pair, and the cursor moves from 48 to 49.
        QTest::newRow("the 26th is cut whole")
            << emoji.repeated(24) << 48 << "a" + emoji << emoji.repeated(24) + "a" << 49;
    }
    void name_is_cut_to_25_characters() {
        QFETCH(QString, before);
        QFETCH(int, cursor);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        QFETCH(int, cursor_after);
        MainWindowFixture f(working_list);
        TavrinWindow& w = f.w();
        w.save_schedule_window();
        w.save_dialog().save_schedule_entry()->setText(before);
        w.save_dialog().save_schedule_entry()->setCursorPosition(cursor);
        w.save_dialog().save_schedule_entry()->insert(typed);
        QCOMPARE(w.save_dialog().save_schedule_entry()->text(), after);
        QCOMPARE(w.save_dialog().save_schedule_entry()->cursorPosition(), cursor_after);
    }

    // "Morning" is made small and meets the existing "morning". OPENING stays and the three
    // working events join it, and the list then shows the merged schedule with OPENING first.
    void name_in_use_merges_the_lists() {
        MainWindowFixture f([](TavrinDb& db) {
            db.add("OPENING", 3, "morning");
            working_list(db);
        });
        TavrinWindow& w = f.w();
        QCOMPARE(shown(w), QString("0:WELCOME 1:TALK 2:CLOSING"));
        w.save_schedule_window();
        submit(w, "Morning");
        QCOMPARE(stored(f.db->database_path()), "OPENING:morning " + saved_as_morning);
        QCOMPARE(shown(w), QString("0:OPENING 1:WELCOME 2:TALK 3:CLOSING"));
    }

    // An opened schedule saved under another name moves there whole; saved
    // as "uncategorized" its events join the working list.
    void saved_schedule_moves_to_another_name_data() {
        // Moving to a new name takes the two morning events with it. Moving to "uncategorized"
        // puts them beside SPARE, and the list then shows all three.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a new name") << "late"
                                    << "OPENING:late NEWS:evening TALK:late SPARE:uncategorized"
                                    << "0:OPENING 1:TALK";
        QTest::newRow("the working list")
            << "uncategorized"
            << "OPENING:uncategorized NEWS:evening TALK:uncategorized SPARE:uncategorized"
            << "0:OPENING 1:TALK 2:SPARE";
    }
    void saved_schedule_moves_to_another_name() {
        QFETCH(QString, name);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        MainWindowFixture f([](TavrinDb& db) {
            db.add("OPENING", 3, "morning");
            db.add("NEWS", 3, "evening");
            db.add("TALK", 3, "morning");
            db.add("SPARE", 3);
        });
        TavrinWindow& w = f.w();
        // Shows "morning" first, so the save works on a schedule that is already saved.
        w.set_selected_category("morning");
        w.view_events();
        w.save_schedule_window();
        submit(w, name);
        QCOMPARE(boxes(f.prompter), QStringList{"information Save: Schedule Saved"});
        // The data columns declare locals named stored and shown that hide the helpers, so the
        // namespace is spelled out.
        QCOMPARE(schedules_test::stored(f.db->database_path()), stored);
        QCOMPARE(w.selected_category(), name);
        QCOMPARE(schedules_test::shown(w), shown);
    }

    void failing_save_moves_nothing() {
        MainWindowFixture f([](TavrinDb& db) {
            working_list(db);
            db.add("SPARE", 3);
        });
        TavrinWindow& w = f.w();
        // The trigger aborts the category update for id 3, CLOSING. The rows of ids 1 and 2 still
        // read "uncategorized" afterwards, so the save moves all the rows or none of them.
        MainWindowFixture::run_sql(
            *f.db,
            "CREATE TRIGGER fail_save BEFORE UPDATE OF category ON tavrin WHEN NEW.id = 3 "
            "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;");
        w.save_schedule_window();
        submit(w, "morning");

        // The box names the database concerned.
        QCOMPARE(boxes(f.prompter),
                 QStringList{"information Error: disk I/O error (the database \"" +
                             QString::fromStdString(f.db->database_path().string()) + "\")"});
        // SPARE, id 4, belongs to the working list as well and stays unmoved too.
        QCOMPARE(stored(f.db->database_path()), unsaved + " SPARE:uncategorized");
        // After the failure the window stays open, so the name can be submitted again.
        QVERIFY(w.save_dialog().save_window() && w.save_dialog().save_window()->isVisible());
        QCOMPARE(w.selected_category(), QString("uncategorized"));
        QCOMPARE(shown(w), QString("0:WELCOME 1:TALK 2:CLOSING 3:SPARE"));
    }

    // ---- clearing the list ----

    void clear_entries_data() {
        // Expected outcomes. For the working list, No asks to save and then gives an information
        // box. Yes opens the Save window and keeps the rows. A saved schedule is cleared without
        // any question.
        QTest::addColumn<QString>("category");  // of the shown list
        QTest::addColumn<bool>("yes");          // the answer to "Save"
        QTest::addColumn<QStringList>("expected_boxes");
        QTest::addColumn<QString>("rows_after");
        QTest::addColumn<bool>("save_window_opens");
        const QString rows = "0:WELCOME 1:TALK 2:CLOSING";
        QTest::newRow("working list, No") << "uncategorized" << false
                                          << QStringList{save_question,
                                                         "information Save or Delete: Save or delete the "
                                                         "current \n schedule to create a new one"}
                                          << rows << false;
        QTest::newRow("working list, Yes")
            << "uncategorized" << true << QStringList{save_question} << rows << true;
        QTest::newRow("saved schedule") << "morning" << false << QStringList{} << "" << false;
    }
    void clear_entries() {
        QFETCH(QString, category);
        QFETCH(bool, yes);
        QFETCH(QStringList, expected_boxes);
        QFETCH(QString, rows_after);
        QFETCH(bool, save_window_opens);
        MainWindowFixture f(working_list);
        TavrinWindow& w = f.w();
        // Saves the three rows as the given category and shows it, so the list being cleared is a
        // saved schedule.
        if (category != "uncategorized") {
            f.db->save_all(category, {1, 2, 3});
            w.set_selected_category(category);
            w.view_events();
        }
        // A selected row and filled entries, so the test can see whether clearing reset them.
        w.set_selected_row(EventListRow{0, 1, "WELCOME", 5});
        w.title_entry()->setText("NEWS");
        w.time_entry()->setText("4");
        f.prompter.answer({yes});
        w.clear_entries();

        QCOMPARE(boxes(f.prompter), expected_boxes);
        QCOMPARE(shown(w), rows_after);
        QCOMPARE(bool(w.save_dialog().save_window()), save_window_opens);
        // The list counts as cleared when no rows remain. Then the entries are empty, the category
        // goes back to "uncategorized", the selection is dropped and the focus goes to the title
        // entry.
        const bool cleared = rows_after.isEmpty();
        QCOMPARE(w.title_entry()->text(), cleared ? QString() : QString("NEWS"));
        QCOMPARE(w.time_entry()->text(), cleared ? QString() : QString("4"));
        QCOMPARE(w.selected_category(), cleared ? QString("uncategorized") : category);
        QCOMPARE(w.is_event_selected(), !cleared);
        if (cleared) QCOMPARE(f.root->focusWidget(), w.title_entry());
        // The store is never touched: a cleared schedule can be opened again.
        QCOMPARE(stored(f.db->database_path()), category == "morning" ? saved_as_morning : unsaved);
    }

    void clear_empty_list_asks_nothing() {
        // With an empty list nothing is asked, even with a saved category set, and the fields are
        // reset at once.
        MainWindowFixture f;
        TavrinWindow& w = f.w();
        w.set_selected_category("morning");
        w.title_entry()->setText("NEWS");
        w.time_entry()->setText("4");
        w.clear_entries();
        QVERIFY(f.prompter.records.isEmpty());
        QCOMPARE(w.title_entry()->text(), QString());
        QCOMPARE(w.time_entry()->text(), QString());
        QCOMPARE(w.selected_category(), QString("uncategorized"));
        QCOMPARE(f.root->focusWidget(), w.title_entry());
    }

    void clear_after_saving_clears_at_once() {
        MainWindowFixture f(working_list);
        TavrinWindow& w = f.w();
        // Yes to the save question opens the Save window, and submit saves the list as "morning".
        // The second clear then works on a saved schedule, so it asks nothing.
        f.prompter.answer({true});
        w.clear_entries();
        submit(w, "morning");
        f.prompter.clear();
        w.clear_entries();
        QVERIFY(f.prompter.records.isEmpty());
        QCOMPARE(shown(w), QString());
        QCOMPARE(stored(f.db->database_path()), saved_as_morning);
    }

    // ---- closing the program ----

    void destroy_window1_data() {
        // Expected outcomes. An empty list is only asked to close. The working list is first asked
        // to save, and Yes opens the Save window and keeps the program open. A saved schedule is
        // only asked to close.
        QTest::addColumn<int>("events");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QStringList>("expected_boxes");
        QTest::addColumn<bool>("save_window_opens");
        QTest::addColumn<bool>("destroyed");
        QTest::newRow("empty list, No")
            << 0 << "uncategorized" << QList<bool>{false} << QStringList{close_question} << false << false;
        QTest::newRow("empty list, Yes")
            << 0 << "uncategorized" << QList<bool>{true} << QStringList{close_question} << false << true;
        QTest::newRow("working list, Yes to Save")
            << 3 << "uncategorized" << QList<bool>{true} << QStringList{save_question} << true << false;
        QTest::newRow("working list, No to Save, Yes")
            << 3 << "uncategorized" << QList<bool>{false, true} << QStringList{save_question, close_question}
            << false << true;
        QTest::newRow("working list, No to Save, No")
            << 3 << "uncategorized" << QList<bool>{false, false} << QStringList{save_question, close_question}
            << false << false;
        QTest::newRow("saved schedule, Yes")
            << 3 << "morning" << QList<bool>{true} << QStringList{close_question} << false << true;
    }
    void destroy_window1() {
        QFETCH(int, events);
        QFETCH(QString, category);
        QFETCH(QList<bool>, answers);
        QFETCH(QStringList, expected_boxes);
        QFETCH(bool, save_window_opens);
        QFETCH(bool, destroyed);
        MainWindowFixture f([events](TavrinDb& db) {
            if (events) working_list(db);
        });
        TavrinWindow& w = f.w();
        if (category != "uncategorized") {
            f.db->save_all(category, {1, 2, 3});
            w.set_selected_category(category);
            w.view_events();
        }
        int closes = 0;
        auto* timer = new StandInTimer(&closes);
        QPointer<StandInTimer> timer_alive(timer);
        timer->show();
        // Registering it as a program window makes it go with the main window when the program
        // closes.
        timerkit::register_program_window(timer);
        // Tracked by QPointer, so the test can see whether closing deleted the main window.
        QPointer<RootWindow> root_alive(f.root);
        // One answer for each box, in the order the boxes appear.
        for (bool answer : answers) f.prompter.answer({answer});

        // The close box takes the same way as File > "Exit".
        f.root->close();
        // Flushes the deferred deletions that closing the program may have started.
        finish_deletes();

        QCOMPARE(boxes(f.prompter), expected_boxes);
        QCOMPARE(bool(w.save_dialog().save_window()), save_window_opens);
        QCOMPARE(root_alive.isNull(), destroyed);
        QCOMPARE(timer_alive.isNull(), destroyed);
        QCOMPARE(closes, 0);
        if (destroyed)
            f.root = nullptr;  // deleted with the program's windows
        else
            delete timer;
    }
};

QTEST_MAIN(TestSchedulesSave)
#include "test_schedules_save.moc"
