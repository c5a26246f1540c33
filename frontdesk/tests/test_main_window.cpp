// The main window as built: the window, its menus and keys, the entry row, the
// event list with its fixed columns, the buttons, and the settings it loads.
#include <QAction>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTreeWidget>

#include "frontdesk/testing/main_window_fixture.h"

namespace {

// Renders each action as one string so a whole menu compares at once: a separator becomes "-", and
// a set shortcut is appended in brackets, so "&Open Schedule" with Ctrl+O reads "&Open Schedule
// [Ctrl+O]".
QStringList action_texts(const QList<QAction*>& actions) {
    QStringList texts;
    for (const QAction* action : actions) {
        QString text = action->isSeparator() ? QString("-") : action->text();
        if (!action->shortcut().isEmpty()) text += " [" + action->shortcut().toString() + "]";
        texts.append(text);
    }
    return texts;
}

// Matches the bar's text exactly, mnemonic ampersand included ("&File", not "File"), and returns
// that action's submenu; it gives null when no action matches or the match is a plain command with
// no menu.
QMenu* bar_menu(QMenuBar* bar, const QString& text) {
    for (QAction* action : bar->actions())
        if (action->text() == text) return action->menu();
    return nullptr;
}

// The eleven loaded settings, in the same order as template_settings, so one comparison checks a
// whole load; index 5 is time_up_text and index 8 is sound_begins, the two that load_settings_data
// changes.
QStringList settings_values(const TavrinWindow& w) {
    return {w.settings().selected_theme,  w.settings().timer_foreground, w.settings().selected_font,
            w.settings().selected_labels, w.settings().selected_mode,    w.settings().time_up_text,
            w.settings().flash_time_up,   w.settings().enable_sound,     w.settings().sound_begins,
            w.settings().extend_screen,   w.settings().time_up_sign};
}

// The values the window loads from the store's template rows, one per row in row order; the
// "position decides" case swaps entries 0 and 10 when ids 1 and 11 are swapped.
const QStringList template_settings{
    "#000000", "#FFFFFF", "Times New Roman", "Title, Time, Next", "Count Down", "Time Up",
    "No",      "None",    "Last 10 Seconds", "disable",           "+"};

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

  private slots:
    void window_frame() {
        MainWindowFixture f;
        RootWindow* root = f.root;
        QCOMPARE(root->windowTitle(), QString("Tavrin"));
        QVERIFY(!root->windowIcon().isNull());
        QVERIFY(root->isVisible());
        // A minimum equal to the maximum makes the window fixed at 550 by 400.
        QCOMPARE(root->minimumSize(), QSize(550, 400));
        QCOMPARE(root->maximumSize(), QSize(550, 400));
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        QCOMPARE(f.w().screen_width(), screen.width());
        QCOMPARE(f.w().screen_height(), screen.height());
        // Centred with integer division: on a 1920x1080 screen the window sits at (685, 340).
        QCOMPARE(root->pos(), QPoint((screen.width() - 550) / 2, (screen.height() - 400) / 2));
        QCOMPARE(root->centralWidget()->palette().color(QPalette::Window), QColor("#383838"));
        QVERIFY(root->centralWidget()->autoFillBackground());

        // The state at start: category "uncategorized", no recorded row, both run buttons enabled
        // and the keyboard in the title entry.
        QCOMPARE(f.w().selected_category(), QString("uncategorized"));
        QVERIFY(!f.w().selected_row().has_value());
        QVERIFY(f.w().start_button()->isEnabled());
        QVERIFY(f.w().impromptu_button()->isEnabled());
        QCOMPARE(root->focusWidget(), f.w().title_entry());
    }

    void entry_row() {
        MainWindowFixture f;
        QStringList texts;
        for (const QLabel* label : f.root->findChildren<QLabel*>()) {
            texts.append(label->text());
            // Plain text, so a label's string is never taken as rich text.
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QCOMPARE(label->palette().color(QPalette::Window), QColor(0xBE, 0xBE, 0xBE));
            QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::white));
            QVERIFY(label->autoFillBackground());
        }
        // Comparing the whole list also proves the window holds exactly these two labels, in this
        // order.
        QCOMPARE(texts, (QStringList{"ENTER TITLE:", "ENTER TIME(mins):"}));
        // Left to right: title label, title entry, minutes label, minutes entry.
        const QList<QWidget*> row{f.root->findChildren<QLabel*>().at(0), f.w().title_entry(),
                                  f.root->findChildren<QLabel*>().at(1), f.w().time_entry()};
        // Each widget's right edge lies strictly left of the next one's x, so the row runs left to
        // right with no overlap.
        for (int i = 1; i < row.size(); ++i) QVERIFY(row.at(i - 1)->geometry().right() < row.at(i)->x());
        QVERIFY(f.w().title_entry()->geometry().bottom() < f.w().event_list()->y());
    }

    void event_list_and_buttons() {
        MainWindowFixture f;
        QTreeWidget* list = f.w().event_list();
        // Column 1 is the hidden store id (the "sn id title time" rows of the events tests); its
        // heading text is not checked here.
        QCOMPARE(list->columnCount(), 4);
        QCOMPARE(list->headerItem()->text(0), QString("S/N"));
        QCOMPARE(list->headerItem()->text(2), QString("Event Title"));
        QCOMPARE(list->headerItem()->text(3), QString("Time"));
        QVERIFY(!list->isColumnHidden(0) && list->isColumnHidden(1));
        QCOMPARE(list->columnWidth(0), 50);
        QCOMPARE(list->columnWidth(2), 250);
        QCOMPARE(list->columnWidth(3), 100);
        QVERIFY(!list->rootIsDecorated());
        QCOMPARE(list->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(list->header()->defaultAlignment(), Qt::AlignCenter);
        // Ten rows high below the headings.
        list->addTopLevelItem(new QTreeWidgetItem(QStringList{"0", "1", "A", "1"}));
        // A throwaway row is added because an empty list has no row to measure; the integer
        // quotient must be 10, so a viewport of 200 or 219 pixels over 20-pixel rows both pass.
        QCOMPARE(list->viewport()->height() / list->sizeHintForRow(0), 10);
        // Cleared again so the list is left empty.
        list->clear();

        // One column of buttons to the right of the list, top to bottom, with
        // the gap of the empty row below "Add Event" and "Delete Event" below the list.
        const QStringList names{"Add Event",    "Update Event", "Clear / New",
                                "Run Schedule", "Impromptu",    "Delete Event"};
        QList<QPushButton*> buttons;
        for (const QString& name : names) {
            // Buttons are found by an object name equal to their text.
            auto* button = f.root->findChild<QPushButton*>(name);
            QVERIFY2(button, qPrintable(name));
            QCOMPARE(button->text(), name);
            QVERIFY(button->x() > list->geometry().right());
            buttons.append(button);
        }
        // Strictly top to bottom, with no two buttons overlapping.
        for (int i = 1; i < buttons.size(); ++i)
            QVERIFY(buttons.at(i - 1)->geometry().bottom() < buttons.at(i)->y());
        // The gap below "Add Event" must be wider than the gap below "Update Event"; that wider
        // gap is the empty row.
        QVERIFY(buttons.at(1)->y() - buttons.at(0)->geometry().bottom() >
                buttons.at(2)->y() - buttons.at(1)->geometry().bottom());
        QVERIFY(buttons.last()->y() >= list->geometry().bottom());
        // The third and fourth buttons are the ones the accessors hand out for starting the
        // schedule and the impromptu timer.
        QCOMPARE(f.w().start_button(), buttons.at(3));
        QCOMPARE(f.w().impromptu_button(), buttons.at(4));
    }

    void menus() {
        MainWindowFixture f;
        QMenuBar* bar = f.root->menuBar();
        QCOMPARE(action_texts(bar->actions()), (QStringList{"&File", "&Settings", "&Tools", "&Help"}));
        // Index 1 of the bar is "&Settings", which carries no submenu, so bar_menu would return
        // null for it.
        QVERIFY(!bar->actions().at(1)->menu());  // "Settings" is a command on the bar itself
        QCOMPARE(action_texts(bar_menu(bar, "&File")->actions()),
                 (QStringList{"&Open Schedule [Ctrl+O]", "-", "&Save Schedule [Ctrl+S]", "-", "&Exit"}));
        QCOMPARE(action_texts(bar_menu(bar, "&Tools")->actions()), QStringList{"&Analysis"});
        QCOMPARE(action_texts(bar_menu(bar, "&Help")->actions()), (QStringList{"A&bout", "&Documentation"}));
        // Every menu under the bar, not only the three checked above, must refuse to tear off.
        for (QMenu* menu : bar->findChildren<QMenu*>()) QVERIFY(!menu->isTearOffEnabled());
    }

    void save_and_open_keys_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("key");
        // Shift changes nothing: each shortcut fires with or without it, and each row expects no
        // trigger of the other action.
        QTest::newRow("Ctrl+S") << "Save Schedule" << Qt::KeyboardModifiers(Qt::ControlModifier)
                                << int(Qt::Key_S);
        QTest::newRow("Ctrl+Shift+S")
            << "Save Schedule" << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)
            << int(Qt::Key_S);
        QTest::newRow("Ctrl+O") << "Open Schedule" << Qt::KeyboardModifiers(Qt::ControlModifier)
                                << int(Qt::Key_O);
        QTest::newRow("Ctrl+Shift+O")
            << "Open Schedule" << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)
            << int(Qt::Key_O);
    }

    void save_and_open_keys() {
        QFETCH(QString, action);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, key);
        MainWindowFixture f;
        f.root->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.root));
        // Both actions are looked up by object name, and both are spied on so that a key reaching
        // the wrong one is caught.
        QSignalSpy save(f.root->findChild<QAction*>("Save Schedule"), &QAction::triggered);
        QSignalSpy open(f.root->findChild<QAction*>("Open Schedule"), &QAction::triggered);
        // From either entry and from the list: the keys act wherever the focus is in the main window.
        for (QWidget* focus : QList<QWidget*>{f.w().title_entry(), f.w().time_entry(), f.w().event_list()}) {
            focus->setFocus();
            QTest::keyClick(focus, Qt::Key(key), modifiers);
            // The Open window is application-modal: the next key reaches the main window once it is closed.
            if (f.w().open_dialog().open_schedule_window())
                f.w().open_dialog().open_schedule_window()->close();
        }
        // Three focus points give three triggers of the matching action and none of the other.
        QCOMPARE(save.size(), action == "Save Schedule" ? 3 : 0);
        QCOMPARE(open.size(), action == "Open Schedule" ? 3 : 0);
    }

    // Dragging a separator between two headings resizes nothing and shows no
    // resize pointer; the same drag on a plain header does resize, which shows
    // the drag is real.
    void column_separators_do_not_drag_data() {
        QTest::addColumn<bool>("fixed");
        // The plain header row proves the drag below really resizes, so the fixed row's result
        // means something.
        QTest::newRow("plain header") << false;
        QTest::newRow("column_adjustment") << true;
    }

    // Builds a standalone tree with an Interactive header and applies only the static
    // column_adjustment to it, so no other set-up of the main window plays a part.
    void column_separators_do_not_drag() {
        QFETCH(bool, fixed);
        QTreeWidget table;
        table.setColumnCount(3);
        table.setHeaderLabels({"S/N", "Event Title", "Time"});
        table.header()->setSectionResizeMode(QHeaderView::Interactive);
        if (fixed) TavrinWindow::column_adjustment(table.header());
        table.setColumnWidth(0, 50);
        table.setColumnWidth(1, 250);
        table.resize(500, 200);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QHeaderView* header = table.header();
        // The separator between sections 0 and 1: with section 0 at 0 and 50 wide, that is x 50 at
        // mid-height.
        const QPoint separator(header->sectionViewportPosition(0) + header->sectionSize(0),
                               header->height() / 2);
        QTest::mouseMove(header->viewport(), separator);
        // The resize pointer may be set on either the header or its viewport, so both are checked.
        QCOMPARE(header->viewport()->cursor().shape() == Qt::SplitHCursor ||
                     header->cursor().shape() == Qt::SplitHCursor,
                 !fixed);
        // Press, an 80-pixel move and a release as separate events, the way a real drag arrives.
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, separator);
        QTest::mouseMove(header->viewport(), separator + QPoint(80, 0));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, separator + QPoint(80, 0));
        // On the plain header column 0 grows beyond 50; with column_adjustment it stays at 50.
        QCOMPARE(table.columnWidth(0) == 50, fixed);
        // Column 1 keeps 250 in both cases, since an Interactive resize changes only the dragged
        // section.
        QCOMPARE(table.columnWidth(1), 250);
    }

    void the_main_list_has_fixed_columns() {
        MainWindowFixture f;
        QHeaderView* header = f.w().event_list()->header();
        for (int column = 0; column < 4; ++column)
            QCOMPARE(header->sectionResizeMode(column), QHeaderView::Fixed);
        // Neither may sections move nor may the last one stretch; stretching would change column
        // 3's fixed 100.
        QVERIFY(!header->sectionsMovable());
        QVERIFY(!header->stretchLastSection());
    }

    void load_settings_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<int>("sound_begins_int");
        QStringList reordered = template_settings;
        // Swapping ids 1 and 11 swaps the first and last values read.
        std::swap(reordered[0], reordered[10]);
        QStringList with_null = template_settings;
        // A NULL settings_val loads as a null QString; rows with ids 6 and 9 are indexes 5 and 8.
        with_null[5] = QString();
        with_null[8] = QString();
        QStringList five = template_settings;
        five[8] = "Last 5 Seconds";
        // Each row gives the SQL run on the store before the window loads, the expected values and
        // the parsed countdown: template "Last 10 Seconds" gives 10, "Last 5 Seconds" gives 5 and
        // a NULL gives 60.
        QTest::newRow("template") << "" << template_settings << 10;
        QTest::newRow("position decides, not the key")
            << "UPDATE settings SET id = 100 WHERE id = 1; UPDATE settings SET id = 1 WHERE id = 11;"
               "UPDATE settings SET id = 11 WHERE id = 100;"
            << reordered << 10;
        QTest::newRow("rows after the eleventh ignored")
            << "INSERT INTO settings(id, settings, settings_val) VALUES (12, 'extra', 'x');"
            << template_settings << 10;
        QTest::newRow("NULL values") << "UPDATE settings SET settings_val = NULL WHERE id IN (6, 9);"
                                     << with_null << 60;
        QTest::newRow("Last 5 Seconds")
            << "UPDATE settings SET settings_val = 'Last 5 Seconds' WHERE id = 9;" << five << 5;
    }

    void load_settings() {
        QFETCH(QString, sql);
        QFETCH(QStringList, values);
        QFETCH(int, sound_begins_int);
        // Kept in a local so the bytes outlive the set-up lambda, which captures them by
        // reference.
        const QByteArray statements = sql.toUtf8();
        MainWindowFixture f([&](TavrinDb& db) {
            // The template row has no SQL, so nothing is run.
            if (!statements.isEmpty()) MainWindowFixture::run_sql(db, statements.constData());
        });
        QCOMPARE(settings_values(f.w()), values);
        // QString comparison counts a null string equal to an empty one, so the nullness of
        // time_up_text is checked on its own.
        QCOMPARE(settings_values(f.w()).at(5).isNull(), values.at(5).isNull());
        QCOMPARE(f.w().settings().sound_begins_int, sound_begins_int);
    }

    // Fewer settings rows than the table has end the construction with a thrown error,
    // which the start-up reports; it never reads past the rows that exist.
    void fewer_than_eleven_settings_rows_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        QTest::newRow("ten") << "DELETE FROM settings WHERE id = 11;"
                             << "holds 10 rows";
        QTest::newRow("none") << "DELETE FROM settings;"
                              << "holds 0 rows";
    }

    void fewer_than_eleven_settings_rows() {
        QFETCH(QString, sql);
        QFETCH(QString, message);
        MainWindowFixture f;
        // The SQL runs after the fixture's window is built, so only the second window below meets
        // the shortened table.
        MainWindowFixture::run_sql(*f.db, sql.toUtf8().constData());
        auto* root = new RootWindow;
        try {
            // Building a second window on the changed store must throw; reaching QFAIL means it
            // did not.
            TavrinWindow second(root, *f.db);
            QFAIL("the main window was built");
        } catch (const std::exception& failure) {
            // The message carries the row count actually found, such as "holds 10 rows" after
            // deleting id 11.
            QVERIFY2(QString(failure.what()).contains(message), failure.what());
            // It names the file, so that the operator knows what to move away.
            QVERIFY2(QString(failure.what()).contains(QString::fromStdString(f.db->database_path().string())),
                     failure.what());
        }
        // Deleted after either outcome, since the failed construction leaves root unowned.
        delete root;
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
