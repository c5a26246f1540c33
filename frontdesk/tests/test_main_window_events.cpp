// The event list at work: adding, numbering and shading, selecting by click,
// double click into the entries, updating and deleting with their boxes, the
// recorded selection across rebuilds, the entry limits and the minutes key
// test, and store failures inside the handlers.
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "frontdesk/testing/main_window_fixture.h"

namespace {

// Three events of the working list: ids 1, 2, 3.
void three_events(TavrinDb& db) {
    // Inserted in this order, the store gives them ids 1, 2 and 3; titles are already upper-case,
    // as stored titles are.
    db.add("OPENING", 5);
    db.add("SERMON", 45);
    db.add("CLOSING", 10);
}

// One string per list row as "sn id title minutes", such as "0 1 OPENING 5", built from the
// window's own row records rather than the widget's text.
QStringList listed(const TavrinWindow& w) {
    QStringList rows;
    for (const EventListRow& row : w.event_list_rows())
        rows.append(QString("%1 %2 %3 %4").arg(row.sn).arg(row.db_id).arg(row.event_title).arg(row.time));
    return rows;
}

// One string per stored event as "id title minutes", read straight from the store, by default from
// the "uncategorized" category.
QStringList stored(TavrinDb& db, const QString& category = "uncategorized") {
    QStringList rows;
    for (const EventRow& row : db.view(category))
        rows.append(QString("%1 %2 %3").arg(row.id).arg(row.title).arg(row.time));
    return rows;
}

// Every box the scripted prompter recorded, in the order shown, as "title: text".
QStringList boxes(const ScriptedPrompter& prompter) {
    QStringList shown;
    for (const PromptRecord& record : prompter.records) shown.append(record.title + ": " + record.text);
    return shown;
}

// visualItemRect is in viewport coordinates, so the click goes to the viewport at the row's
// centre.
void click_row(TavrinWindow& w, int row) {
    const QRect rect = w.event_list()->visualItemRect(w.event_list()->topLevelItem(row));
    QTest::mouseClick(w.event_list()->viewport(), Qt::LeftButton, {}, rect.center());
}

// A point of the list's viewport below its last row.
QPoint below_rows(TavrinWindow& w) { return {100, w.event_list()->viewport()->height() - 3}; }

// A double click as the window system delivers it: press, release, press with
// the double-click event, release.
void double_click(TavrinWindow& w, QPoint point) {
    // The first click gives the press and release; the following press, double-click and release
    // complete the second click.
    QWidget* viewport = w.event_list()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, point);
    QTest::mousePress(viewport, Qt::LeftButton, {}, point);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, point);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, point);
}

void click_button(TavrinWindow& w, const char* name) {
    // The button is found by an object name equal to its text.
    QTest::mouseClick(w.root_window()->findChild<QPushButton*>(name), Qt::LeftButton);
}

void type_entries(TavrinWindow& w, const QString& title, const QString& minutes) {
    // Sets both entries directly, with no key events, so only the handlers under test act on the
    // text.
    w.title_entry()->setText(title);
    w.time_entry()->setText(minutes);
}

void activate(MainWindowFixture& f) {
    // Key clicks and focus checks need the window active, so callers wait here before typing.
    f.root->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.root));
}

}  // namespace

class TestMainWindowEvents : public QObject {
    Q_OBJECT

  private slots:
    // stored_as holds the expected stored "TITLE minutes"; empty means the "Fill Entries" box and
    // nothing stored.
    void adding_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<bool>("by_return");
        QTest::addColumn<QString>("stored_as");  // empty: "Fill Entries", nothing stored
        QTest::newRow("button") << "sermon"
                                << "5" << false << "SERMON 5";
        QTest::newRow("Return in the minutes") << "sermon"
                                               << "5" << true << "SERMON 5";
        QTest::newRow("leading zeros") << "choir"
                                       << "007" << false << "CHOIR 7";
        QTest::newRow("zero minutes") << "break"
                                      << "0" << false << "BREAK 0";
        // Upper-casing turns ß into SS, so "straße" is stored as "STRASSE".
        QTest::newRow("sharp s") << "straße"
                                 << "12" << false << "STRASSE 12";
        QTest::newRow("ligature and accents") << "ﬁnale été"
                                              << "3" << false << "FINALE ÉTÉ 3";
        // These are the title entry's 16 characters; ß becoming SS makes the stored title 17,
        // longer than the entry allows.
        QTest::newRow("16 letters grow to 17") << "großartige feier"
                                               << "30" << false << "GROSSARTIGE FEIER 30";
        // Arabic-Indic ٣ and ٥ are read as the decimal 35, and mathematical bold 𝟏𝟐 below as 12.
        QTest::newRow("Arabic-Indic digits") << "talk"
                                             << "٣٥" << true << "TALK 35";
        QTest::newRow("mathematical digits") << "talk"
                                             << "𝟏𝟐" << false << "TALK 12";
        QTest::newRow("no minutes") << "sermon"
                                    << "" << false << "";
        QTest::newRow("no minutes, Return") << "sermon"
                                            << "" << true << "";
        QTest::newRow("no title") << ""
                                  << "5" << false << "";
        QTest::newRow("nothing") << ""
                                 << "" << true << "";
    }

    void adding() {
        QFETCH(QString, title);
        QFETCH(QString, minutes);
        QFETCH(bool, by_return);
        QFETCH(QString, stored_as);
        MainWindowFixture f(three_events);
        TavrinWindow& w = f.w();
        activate(f);
        type_entries(w, title, minutes);
        if (by_return) {
            w.time_entry()->setFocus();
            QTest::keyClick(w.time_entry(), Qt::Key_Return);
        } else {
            click_button(w, "Add Event");
        }
        // Focus goes back to the title entry whether the event was stored or the box was shown.
        QVERIFY(w.title_entry()->hasFocus());
        if (stored_as.isEmpty()) {
            QCOMPARE(boxes(f.prompter), QStringList{"Fill Entries: Please enter an event title and time"});
            // On a refusal nothing reaches the store and both entries keep what was typed.
            QCOMPARE(f.db->view().size(), 3);
            QCOMPARE(w.title_entry()->text(), title);
            QCOMPARE(w.time_entry()->text(), minutes);
            return;
        }
        QVERIFY(f.prompter.records.isEmpty());
        // The new event takes id 4 after the three of set-up and is listed fourth with sn 3, since
        // sn counts from 0.
        QCOMPARE(stored(*f.db).last(), "4 " + stored_as);
        QCOMPARE(listed(w).last(), "3 4 " + stored_as);
        // Both entries are emptied only after a successful add.
        QVERIFY(w.title_entry()->text().isEmpty() && w.time_entry()->text().isEmpty());
    }

    void return_in_the_title_entry_does_nothing() {
        MainWindowFixture f;
        activate(f);
        type_entries(f.w(), "sermon", "5");
        f.w().title_entry()->setFocus();
        // Return in the title entry, unlike Return in the minutes entry, neither adds nor shows a
        // box.
        QTest::keyClick(f.w().title_entry(), Qt::Key_Return);
        QVERIFY(f.prompter.records.isEmpty());
        QVERIFY(f.db->view().isEmpty());
        QCOMPARE(f.w().title_entry()->text(), QString("sermon"));
    }

    // Rows are numbered from 0 in store order, carry the hidden store id, and
    // every even row is silver; a delete renumbers and reshades.
    void numbering_and_shading() {
        MainWindowFixture f(three_events);
        TavrinWindow& w = f.w();
        QCOMPARE(listed(w), (QStringList{"0 1 OPENING 5", "1 2 SERMON 45", "2 3 CLOSING 10"}));
        // A row counts as shaded only when its title cell has a set brush of #C0C0C0 and centred
        // text; an unshaded row fails on the brush.
        auto shaded = [&w] {
            QList<bool> rows;
            for (int i = 0; i < w.event_list()->topLevelItemCount(); ++i) {
                const QTreeWidgetItem* item = w.event_list()->topLevelItem(i);
                const QBrush brush = item->background(2);
                rows.append(brush.style() != Qt::NoBrush && brush.color() == QColor("#C0C0C0") &&
                            item->textAlignment(2) == Qt::AlignCenter);
            }
            return rows;
        };
        // Rows 0 and 2 are even and so shaded.
        QCOMPARE(shaded(), (QList<bool>{true, false, true}));
        click_row(w, 1);
        // The Yes answer is queued before the click, because the confirm box opens inside the
        // handler.
        f.prompter.answer({true});
        click_button(w, "Delete Event");
        // CLOSING keeps its store id 3 but moves to sn 1, and as an odd row it loses its shading.
        QCOMPARE(listed(w), (QStringList{"0 1 OPENING 5", "1 3 CLOSING 10"}));
        QCOMPARE(shaded(), (QList<bool>{true, false}));
    }

    void update_and_delete_data() {
        // clicked is the row to click first; answer is the reply to a delete's confirm box and
        // plays no part in updates.
        QTest::addColumn<int>("clicked");  // -1: no row clicked
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("store");
        const QStringList unchanged{"1 OPENING 5", "2 SERMON 45", "3 CLOSING 10"};
        QTest::newRow("update, nothing selected")
            << -1 << "Update Event"
            << "new"
            << "1" << false << QStringList{"Select: Please select an event to update"} << unchanged;
        QTest::newRow("delete, nothing selected")
            << -1 << "Delete Event"
            << ""
            << "" << true << QStringList{"Select: Please select an event to delete"} << unchanged;
        // The Arabic-Indic ٢٠ is stored as 20 and the title upper-cased to HOMILY.
        QTest::newRow("update with typed entries")
            << 1 << "Update Event"
            << "homily"
            << "٢٠" << false << QStringList{"Update: Event Updated"}
            << QStringList{"1 OPENING 5", "2 HOMILY 20", "3 CLOSING 10"};
        // An update with either entry empty shows no box at all and changes nothing.
        QTest::newRow("update, title empty") << 1 << "Update Event"
                                             << ""
                                             << "20" << false << QStringList{} << unchanged;
        QTest::newRow("update, minutes empty") << 1 << "Update Event"
                                               << "homily"
                                               << "" << false << QStringList{} << unchanged;
        QTest::newRow("delete, No") << 1 << "Delete Event"
                                    << ""
                                    << "" << false << QStringList{"Delete: Really want to delete the event?"}
                                    << unchanged;
        QTest::newRow("delete, Yes") << 1 << "Delete Event"
                                     << ""
                                     << "" << true << QStringList{"Delete: Really want to delete the event?"}
                                     << QStringList{"1 OPENING 5", "3 CLOSING 10"};
    }

    void update_and_delete() {
        QFETCH(int, clicked);
        QFETCH(QString, button);
        QFETCH(QString, title);
        QFETCH(QString, minutes);
        QFETCH(bool, answer);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, store);
        MainWindowFixture f(three_events);
        TavrinWindow& w = f.w();
        // A clicked of -1 leaves the window with no recorded row.
        if (clicked >= 0) click_row(w, clicked);
        type_entries(w, title, minutes);
        // Queued before the click, since any box opens inside the handler.
        f.prompter.answer({answer});
        click_button(w, button.toUtf8().constData());
        QCOMPARE(boxes(f.prompter), shown);
        QCOMPARE(stored(*f.db), store);
        // After each case the list has exactly as many rows as the store.
        QCOMPARE(listed(w).size(), store.size());
        // A delete answered No keeps the selection and the list.
        if (button == "Delete Event" && clicked >= 0 && !answer) QCOMPARE(w.selected_row()->db_id, qint64(2));
    }

    // A double click copies the clicked event into the entries; editing and
    // "Update Event" then change that same row. Below the rows it does nothing.
    void double_click_into_the_entries() {
        MainWindowFixture f(three_events);
        TavrinWindow& w = f.w();
        activate(f);
        const QRect rect = w.event_list()->visualItemRect(w.event_list()->topLevelItem(1));
        // Row 1 is SERMON, 45 minutes, id 2.
        double_click(w, rect.center());
        QCOMPARE(w.title_entry()->text(), QString("SERMON"));
        QCOMPARE(w.time_entry()->text(), QString("45"));
        QVERIFY(w.title_entry()->hasFocus());
        w.time_entry()->setText("50");
        click_button(w, "Update Event");
        QCOMPARE(boxes(f.prompter), QStringList{"Update: Event Updated"});
        // The update lands on the double-clicked row, id 2 at sn 1, not on a new one.
        QCOMPARE(listed(w).at(1), QString("1 2 SERMON 50"));
        QVERIFY(w.title_entry()->text().isEmpty() && w.time_entry()->text().isEmpty());

        // Gives the window a selection and a current row, so the double click below has something
        // it could wrongly copy.
        click_row(w, 0);  // a selection and a current row, which a double click below the rows ignores
        type_entries(w, "kept", "9");
        double_click(w, below_rows(w));
        QCOMPARE(w.title_entry()->text(), QString("kept"));
        QCOMPARE(w.time_entry()->text(), QString("9"));
    }

    // The recorded selection never outlives its event, and otherwise follows it
    // through a rebuild with its new place and values; the highlighted row is
    // always the recorded one, and none is highlighted without one.
    void recorded_selection_data() {
        // steps is a comma-and-space list of actions run in order; selected is the expected
        // recorded row as "sn id title minutes", or empty for none.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("selected");  // "sn id title minutes", or empty for none
        QTest::newRow("click") << "click 2"
                               << "2 3 CLOSING 10";
        QTest::newRow("deleting it drops it") << "click 1, delete"
                                              << "";
        QTest::newRow("update keeps it with its new values") << "click 1, update"
                                                             << "1 2 HOMILY 20";
        QTest::newRow("an add keeps it") << "click 2, add"
                                         << "2 3 CLOSING 10";
        // After CLOSING (id 3) is clicked, id 1 is deleted behind the window's back; the add then
        // rebuilds the list and CLOSING is found again at sn 1.
        QTest::newRow("an earlier event gone: new place") << "click 2, store delete 1, add"
                                                          << "1 3 CLOSING 10";
        // Here the recorded event itself vanished from the store, so the rebuild drops the
        // selection.
        QTest::newRow("its event gone from the store") << "click 1, store delete 2, add"
                                                       << "";
        QTest::newRow("release below the rows after a rebuild") << "click 1, add, click below"
                                                                << "1 2 SERMON 45";
        QTest::newRow("release below the rows after a rebuild that dropped it")
            << "click 1, store delete 2, add, click below"
            << "";
        QTest::newRow("release below the rows after a delete") << "click 1, delete, click below"
                                                               << "";
        QTest::newRow("release below the rows keeps the current row") << "click 1, click below"
                                                                      << "1 2 SERMON 45";
        QTest::newRow("keyboard focus makes no row current") << "tab focus, click below"
                                                             << "";
        // A key move changes only the current row; the recorded row stays OPENING until a release
        // records it.
        QTest::newRow("a key move is not recorded") << "click 0, key down"
                                                    << "0 1 OPENING 5";
        QTest::newRow("key move then release records it") << "click 0, key down, click below"
                                                          << "1 2 SERMON 45";
        QTest::newRow("key move then release on a heading records it") << "click 0, key down, click heading"
                                                                       << "1 2 SERMON 45";
        QTest::newRow("release on a heading after a rebuild") << "click 1, add, click heading"
                                                              << "1 2 SERMON 45";
        QTest::newRow("drop_selection") << "click 1, drop"
                                        << "";
    }

    void recorded_selection() {
        QFETCH(QString, steps);
        QFETCH(QString, selected);
        MainWindowFixture f(three_events);
        TavrinWindow& w = f.w();
        activate(f);
        // Each step is matched in turn; the more specific "click below" and "click heading" are
        // tested before the "click " prefix, which would otherwise read "below" as row 0.
        for (const QString& step : steps.split(", ")) {
            if (step.startsWith("click below")) {
                QTest::mouseClick(w.event_list()->viewport(), Qt::LeftButton, {}, below_rows(w));
            } else if (step == "click heading") {
                QHeaderView* header = w.event_list()->header();
                // x 150 falls on a heading, at half the header's height.
                QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(150, header->height() / 2));
            } else if (step.startsWith("click ")) {
                // mid(6) skips "click ", leaving the row number.
                click_row(w, step.mid(6).toInt());
            } else if (step == "delete") {
                f.prompter.answer({true});
                w.delete_event();
            } else if (step == "update") {
                type_entries(w, "homily", "20");
                w.update_event();
            } else if (step == "add") {
                type_entries(w, "added", "1");
                w.add_event();
            } else if (step.startsWith("store delete ")) {
                // mid(13) skips "store delete "; the event leaves the store directly, so the list
                // keeps showing it until the next rebuild.
                f.db->delete_(step.mid(13).toLongLong());
            } else if (step == "tab focus") {
                // Focus by Tab, unlike a click, must leave no current item.
                w.event_list()->setFocus(Qt::TabFocusReason);
                QVERIFY(w.event_list()->hasFocus());
                QVERIFY(!w.event_list()->currentItem());
            } else if (step == "key down") {
                QTest::keyClick(w.event_list(), Qt::Key_Down);
            } else if (step == "drop") {
                w.drop_selection();
            } else {
                // A misspelt step fails the row instead of being skipped.
                QFAIL(qPrintable("unknown step " + step));
            }
        }
        QCOMPARE(w.is_event_selected(), !selected.isEmpty());
        const QList<QTreeWidgetItem*> highlighted = w.event_list()->selectedItems();
        // With nothing recorded, no row may be highlighted either.
        if (!w.is_event_selected()) {
            QVERIFY(highlighted.isEmpty());
            return;
        }
        const EventListRow& row = *w.selected_row();
        // Exactly one row is highlighted, and its sn cell is the recorded row's.
        QCOMPARE(highlighted.size(), 1);
        QCOMPARE(highlighted.first()->text(0), QString::number(row.sn));
        QCOMPARE(QString("%1 %2 %3 %4").arg(row.sn).arg(row.db_id).arg(row.event_title).arg(row.time),
                 selected);
        // db_id() reports the same event as the recorded row.
        QCOMPARE(w.db_id(), row.db_id);
    }

    // "Delete Event" after a click and a key move deletes the clicked event,
    // not the highlighted one.
    void delete_acts_on_the_clicked_row() {
        MainWindowFixture f(three_events);
        TavrinWindow& w = f.w();
        activate(f);
        click_row(w, 0);
        QTest::keyClick(w.event_list(), Qt::Key_Down);
        // The key move made SERMON current while OPENING stays the clicked one.
        QCOMPARE(w.event_list()->currentItem(), w.event_list()->topLevelItem(1));
        f.prompter.answer({true});
        click_button(w, "Delete Event");
        // OPENING, id 1, is the one deleted.
        QCOMPARE(stored(*f.db), (QStringList{"2 SERMON 45", "3 CLOSING 10"}));
    }

    // Both limits cut by characters after each change and keep the cursor; the
    // minutes entry refuses every edit that leaves anything but decimal digits.
    void entry_limits_and_minutes_test_data() {
        // The title entry holds 16 characters and the minutes entry 3 digits; cursor and
        // cursor_after are positions in UTF-16 units.
        QTest::addColumn<bool>("minutes");  // the minutes entry, else the title entry
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<bool>("typed");  // typed key by key, else inserted at once (a paste)
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("cursor_after");
        const QString full = "ABCDEFGHIJKLMNOP";
        const QString smile = QString::fromUtf8("😀");
        // The 17th character at the end is dropped and the cursor stays at 16.
        QTest::newRow("17th character at the end") << false << full << 16 << true << "Q" << full << 16;
        // A character at the start pushes the text to 17, and the cut from the end drops P; the
        // cursor sits after Z.
        QTest::newRow("character at the start") << false << full << 0 << true << "Z"
                                                << "ZABCDEFGHIJKLMNO" << 1;
        QTest::newRow("paste of 30") << false << "" << 0 << false << QString(30, 'x') << QString(16, 'x')
                                     << 16;
        // 😀 is two UTF-16 units but one character: 15 plus two emoji is 17 characters, cut to 16
        // keeping one emoji, with the cursor at 15 + 2 = 17.
        QTest::newRow("emoji counts as one")
            << false << full.left(15) << 15 << false << smile + smile << full.left(15) + smile << 17;
        // "a" in front of 16 emoji makes 17 characters; the last emoji is dropped whole, never
        // half of it.
        QTest::newRow("emoji never split") << false << smile.repeated(16) << 0 << false << "a"
                                           << "a" + smile.repeated(15) << 1;
        QTest::newRow("1234 typed") << true << "" << 0 << true << "1234"
                                    << "123" << 3;
        // 9 before 123 gives 9123, cut from the end to 912, with the cursor after the 9.
        QTest::newRow("9 before 123") << true << "123" << 0 << true << "9"
                                      << "912" << 1;
        QTest::newRow("letter") << true << "12" << 2 << true << "a"
                                << "12" << 2;
        QTest::newRow("blank") << true << "12" << 2 << true << " "
                               << "12" << 2;
        QTest::newRow("minus") << true << "12" << 0 << true << "-"
                               << "12" << 0;
        QTest::newRow("decimal point") << true << "12" << 2 << true << "."
                                       << "12" << 2;
        QTest::newRow("paste of 25 digits")
            << true << "" << 0 << false << QString(25, QLatin1Char('9')) << "999" << 3;
        // A paste that holds one letter is refused whole, its digits included.
        QTest::newRow("paste of digits and a letter") << true << "" << 0 << false << "12a"
                                                      << "" << 0;
        // An Arabic-Indic digit is a decimal digit and stays as typed in the entry.
        QTest::newRow("Arabic-Indic digit") << true << "1" << 1 << false << "٣"
                                            << "1٣" << 2;
        // Each mathematical digit is two UTF-16 units: four cut to three characters leave the
        // cursor at 6.
        QTest::newRow("mathematical digits, cut by characters") << true << "" << 0 << false << "𝟓𝟓𝟓𝟓"
                                                                << "𝟓𝟓𝟓" << 6;
        // Superscript two and circled one are not decimal digits, so they are refused.
        QTest::newRow("superscript two") << true << "1" << 1 << false << "²"
                                         << "1" << 1;
        QTest::newRow("circled one") << true << "1" << 1 << false << "①"
                                     << "1" << 1;
    }

    void entry_limits_and_minutes_test() {
        QFETCH(bool, minutes);
        QFETCH(QString, before);
        QFETCH(int, cursor);
        QFETCH(bool, typed);
        QFETCH(QString, input);
        QFETCH(QString, after);
        QFETCH(int, cursor_after);
        MainWindowFixture f;
        activate(f);
        QLineEdit* entry = minutes ? f.w().time_entry() : f.w().title_entry();
        entry->setFocus();
        entry->setText(before);
        entry->setCursorPosition(cursor);
        // keyClicks sends one key per character, while insert puts the whole input in at once, as
        // a paste does.
        if (typed)
            QTest::keyClicks(entry, input);
        else
            entry->insert(input);
        QCOMPARE(entry->text(), after);
        QCOMPARE(entry->cursorPosition(), cursor_after);
    }

    void deleting_all_the_minutes_is_allowed() {
        MainWindowFixture f;
        activate(f);
        f.w().time_entry()->setFocus();
        QTest::keyClicks(f.w().time_entry(), "42");
        QTest::keyClick(f.w().time_entry(), Qt::Key_Backspace);
        QTest::keyClick(f.w().time_entry(), Qt::Key_Backspace);
        QVERIFY(f.w().time_entry()->text().isEmpty());
        // An empty minutes entry counts as acceptable input, so clearing it is never refused.
        QVERIFY(f.w().time_entry()->hasAcceptableInput());
    }

    // A store failure ends the handler with an "Error" box that names it; the
    // list and the entries stay as they were.
    void store_failures_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("button");
        // The trigger aborts the store's insert with the given message; the update and delete rows
        // below do the same for their statements.
        QTest::newRow("add")
            << "CREATE TRIGGER f BEFORE INSERT ON tavrin BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;"
            << "Add Event";
        QTest::newRow("update")
            << "CREATE TRIGGER f BEFORE UPDATE ON tavrin BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;"
            << "Update Event";
        QTest::newRow("delete")
            << "CREATE TRIGGER f BEFORE DELETE ON tavrin BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;"
            << "Delete Event";
        // Renaming the table makes the read fail with "no such table"; view_events has no button,
        // so it is run through guarded below.
        QTest::newRow("view") << "ALTER TABLE tavrin RENAME TO gone;"
                              << "view_events";
    }

    void store_failures() {
        QFETCH(QString, sql);
        QFETCH(QString, button);
        MainWindowFixture f(three_events);
        TavrinWindow& w = f.w();
        // SERMON, id 2, is recorded so the test can check the selection survives the failure.
        click_row(w, 1);
        // The list as it stood before the failure, for comparison afterwards.
        const QStringList before = listed(w);
        // The SQL runs after the window is built, so only the handler meets the failure.
        MainWindowFixture::run_sql(*f.db, sql.toUtf8().constData());
        type_entries(w, "new", "7");
        // A Yes is queued for the delete's confirm box, so the failure happens at the store and
        // not at the prompt.
        f.prompter.answer({true});
        if (button == "view_events")
            w.guarded([&w] { w.view_events(); });
        else
            click_button(w, button.toUtf8().constData());
        // The last box is the error, after any confirm box that came first.
        QCOMPARE(f.prompter.records.last().title, QString("Error"));
        QVERIFY2(f.prompter.records.last().text.contains(button == "view_events" ? "no such table"
                                                                                 : "disk I/O error"),
                 qPrintable(f.prompter.records.last().text));
        // The list, both entries and the recorded row are all as they were before the failure.
        QCOMPARE(listed(w), before);
        QCOMPARE(w.title_entry()->text(), QString("new"));
        QCOMPARE(w.time_entry()->text(), QString("7"));
        QCOMPARE(w.selected_row()->db_id, qint64(2));
    }
};

QTEST_MAIN(TestMainWindowEvents)
#include "test_main_window_events.moc"
