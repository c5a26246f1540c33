// Building a run: the two windows, the layouts of the timer display setting,
// the font sizes measured from the label widths, and the button bar.
#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <stdexcept>

#include "stageclock/tests/timer_fixture.h"

// Each slot builds its run through TimerFixture::start, and the fixture's settings are changed
// before that call, since the windows are laid out when the run is built.
class TimerConstructionTest : public QObject {
    Q_OBJECT
  private slots:
    // With a 1366 by 768 screen, the display window sits just right of the control screen at x =
    // 1366, frameless and of the same size, while the control window is maximized.
    void windows() {
        TimerFixture f;
        f.settings.screen_width = 1366;
        f.settings.screen_height = 768;
        TimerScreenOne& t = f.start(rows_of({{"WELCOME", 5}}));
        QCOMPARE(t.get_timer_one()->windowTitle(), "Timer");
        QCOMPARE(t.get_screentwo()->timer_two()->windowTitle(), "Timer");
        QVERIFY(t.get_timer_one()->isVisible());
        QVERIFY(t.get_timer_one()->windowState() & Qt::WindowMaximized);
        QCOMPARE(t.get_screentwo()->timer_two()->geometry(), QRect(1366, 0, 1366, 768));
        QVERIFY(t.get_screentwo()->timer_two()->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(t.get_screentwo()->timer_two()->isVisible());
        // The timer object is a child of the control window, so it is deleted along with that
        // window.
        QVERIFY(t.get_timer_one()->children().contains(&t));  // the timer goes with its control window
    }

    // Only the exact text "disable" hides the display window; the check is case-sensitive, so
    // "Disable" and an empty setting both leave it shown.
    void display_window_hidden_only_by_disable_data() {
        QTest::addColumn<QString>("extend_screen");
        QTest::addColumn<bool>("shown");
        QTest::newRow("enable") << "enable" << true;
        QTest::newRow("disable") << "disable" << false;
        QTest::newRow("other case") << "Disable" << true;
        QTest::newRow("empty") << "" << true;
    }
    void display_window_hidden_only_by_disable() {
        QFETCH(QString, extend_screen);
        QFETCH(bool, shown);
        TimerFixture f;
        f.settings.extend_screen = extend_screen;
        TimerScreenOne& t = f.start(rows_of({{"WELCOME", 5}}));
        // A hidden display window still gets every update: one second into a five-minute event,
        // its time label reads 04:59 and its title is set.
        QCOMPARE(t.get_screentwo()->timer_two()->isVisible(), shown);
        // Hidden or not, it follows every text.
        TimerFixture::seconds(t, 1);
        QCOMPARE(t.get_screentwo()->time_label()->text(), "04:59");
        QCOMPARE(t.get_screentwo()->title_label()->text(), "WELCOME");
    }

    // An unknown or empty labels setting falls back to the time-only layout, with neither title
    // nor next shown.
    void layout_data() {
        QTest::addColumn<QString>("labels");
        QTest::addColumn<bool>("title");
        QTest::addColumn<bool>("next");
        QTest::newRow("title, time, next") << "Title, Time, Next" << true << true;
        QTest::newRow("title and time") << "Title and Time" << true << false;
        QTest::newRow("time and next") << "Time and Next" << false << true;
        QTest::newRow("time only") << "Time Only - Fullscreen" << false << false;
        QTest::newRow("any other text") << "" << false << false;
    }
    void layout() {
        QFETCH(QString, labels);
        QFETCH(bool, title);
        QFETCH(bool, next);
        TimerFixture f;
        f.settings.selected_labels = labels;
        TimerScreenOne& t = f.start(rows_of({{"WELCOME", 5}, {"SERMON", 5}}));
        // The null entry stands for the control window, whose labels come from the timer itself;
        // the second pass checks the display window's copies.
        for (TimerScreenTwo* two : {static_cast<TimerScreenTwo*>(nullptr), t.get_screentwo()}) {
            const QLabel* title_label = two ? two->title_label() : t.get_title_label();
            const QLabel* time_label = two ? two->time_label() : t.get_time_label();
            const QLabel* next_label = two ? two->next_label() : t.get_next_label();
            QCOMPARE(!title_label->isHidden(), title);
            QVERIFY(!time_label->isHidden());
            QCOMPARE(!next_label->isHidden(), next);
        }
        // Only the fonts of the lines shown are sized; the others keep the default.
        const int default_size = QFont("Liberation Serif").pointSize();
        // At the default 1920 px width the label is 1914 px wide, so a shown title or next line
        // gets 1914 / 20 = 95 points, and the clock gets 330.
        QCOMPARE(t.get_title_label_font().point_size(), title ? (1920 - 6) / 20 : default_size);
        QCOMPARE(t.get_next_label_font().point_size(), next ? (1920 - 6) / 20 : default_size);
        QCOMPARE(t.get_time_label_font().point_size(), 330);
        QCOMPARE(t.get_screentwo()->time_label()->font().pointSize(), 330);
    }

    // The labels are the window's width less 3 pixels each side: the clock
    // size is taken from width / 5, the title size is width / 20.
    void font_sizes_from_label_widths_data() {
        QTest::addColumn<int>("screen_width");
        QTest::addColumn<int>("clock");
        QTest::addColumn<int>("title");
        // Clock steps, traced from s = (width - 6) / 5: 1005 gives 999 / 5 = 199, so 250 points;
        // 1251 gives 249, so still 250; 1256 gives 250, so 300; 1526 gives 304, so 300; 1531 gives
        // 305, so 330. The title is (width - 6) / 20, for example 1005 gives 49.
        QTest::newRow("999 px") << 1005 << 250 << 49;
        QTest::newRow("s = 249") << 1251 << 250 << 62;
        QTest::newRow("s = 250") << 1256 << 300 << 62;
        QTest::newRow("s = 304") << 1526 << 300 << 76;
        QTest::newRow("s = 305") << 1531 << 330 << 76;
        QTest::newRow("1920") << 1920 << 330 << 95;
    }
    void font_sizes_from_label_widths() {
        QFETCH(int, screen_width);
        QFETCH(int, clock);
        QFETCH(int, title);
        TimerFixture f;
        f.settings.screen_width = screen_width;
        TimerScreenOne& t = f.start(rows_of({{"WELCOME", 5}, {"SERMON", 5}}));
        QCOMPARE(t.get_time_font_size(), clock);
        QCOMPARE(t.get_title_font_size(), title);
        // The next line is sized the same as the title, not on its own.
        QCOMPARE(t.get_next_font_size(), title);
        QCOMPARE(t.get_time_label_font().point_size(), clock);
        QCOMPARE(t.get_title_label()->font().pointSize(), title);
        QCOMPARE(t.get_screentwo()->title_label()->font().pointSize(), title);
    }

    void button_bar() {
        TimerFixture f;
        TimerScreenOne& t = f.start(rows_of({{"WELCOME", 5}, {"SERMON", 5}}));
        QStringList texts;
        // findChildren returns the buttons in creation order, which the list below depends on;
        // each has NoFocus, so keyboard focus never lands on a button.
        for (QAbstractButton* button : t.get_timer_one()->findChildren<QAbstractButton*>()) {
            texts.append(button->text());
            QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        }
        QCOMPARE(texts,
                 QStringList({"PAUSE", "<< PREVIOUS", "NEXT >>", "ADD TIME +", "SUBTRACT TIME -", "CLOSE"}));
        QStringList entries;
        // The add-time menu offers minutes from 30 down to 5; each entry can be checked, but none
        // is checked at the start.
        for (QAction* entry : t.get_add_button()->menu()->actions()) {
            entries.append(entry->text());
            QVERIFY(entry->isCheckable());
            QVERIFY(!entry->isChecked());
        }
        QCOMPARE(entries, QStringList({"30", "25", "20", "15", "10", "5"}));
        QVERIFY(t.get_add_button()->isEnabled());
        QVERIFY(t.get_subtract_button()->isEnabled());
        QVERIFY(t.get_close_button()->isEnabled());
    }

    void first_tick_and_colours() {
        TimerFixture f;
        f.settings.selected_theme = "#123456";
        f.settings.timer_foreground = "#FFFFFF";
        TimerScreenOne& t = f.start(rows_of({{"WELCOME", 5}}));
        // The start runs the first tick at once, so 05:00 is shown and the next count-down tick is
        // already pending, yet no record is written yet.
        QCOMPARE(t.get_time_label()->text(), "05:00");
        QVERIFY(t.get_count_down_run().is_pending());
        QVERIFY(f.records().isEmpty());
        for (const QLabel* label :
             std::initializer_list<const QLabel*>{t.get_time_label(), t.get_screentwo()->time_label()}) {
            // The theme colour fills the background of both time labels, with the foreground
            // colour as text; the title and next labels swap the two.
            QCOMPARE(label->palette().color(QPalette::Window), QColor("#123456"));
            QCOMPARE(label->palette().color(QPalette::WindowText), QColor("#FFFFFF"));
        }
        for (const QLabel* label : std::initializer_list<const QLabel*>{
                 t.get_title_label(), t.get_next_label(), t.get_screentwo()->title_label(),
                 t.get_screentwo()->next_label()}) {
            QCOMPARE(label->palette().color(QPalette::Window), QColor("#FFFFFF"));
            QCOMPARE(label->palette().color(QPalette::WindowText), QColor("#123456"));
        }
        // Plain text format keeps an event title from being read as rich text.
        QCOMPARE(t.get_title_label()->textFormat(), Qt::PlainText);
        QCOMPARE(t.get_screentwo()->next_label()->textFormat(), Qt::PlainText);
    }

    void display_window_takes_no_input() {
        TimerFixture f;
        TimerScreenOne& t = f.start(rows_of({{"WELCOME", 5}, {"SERMON", 5}}));
        QWidget* display = t.get_screentwo()->timer_two();
        // Space, Right, Escape and a left click go both to the display window and to its time
        // label; none of them may pause, move on or close the run.
        for (QWidget* target : {display, static_cast<QWidget*>(t.get_screentwo()->time_label())}) {
            QTest::keyClick(target, Qt::Key_Space);
            QTest::keyClick(target, Qt::Key_Right);
            QTest::keyClick(target, Qt::Key_Escape);
            QTest::mouseClick(target, Qt::LeftButton);
        }
        QVERIFY(!t.get_pause_value());
        QCOMPARE(t.get_index(), 0);
        QVERIFY(t.get_timer_exists());
        QCOMPARE(display->focusPolicy(), Qt::NoFocus);
        // The display window refuses focus both by policy and by its window flag.
        QVERIFY(display->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    }

    void a_constructor_that_fails_leaves_no_window() {
        TimerFixture f;
        // With the working directory set to an empty folder, "logo.ico" is not found and the start
        // throws std::runtime_error.
        QTemporaryDir empty;  // no "logo.ico"
        const QString program = QDir::currentPath();
        // The top-level window count is taken after the directory change and before the start, so
        // any window the failed constructor leaves behind shows up as a difference.
        QDir::setCurrent(empty.path());
        const qsizetype windows = QApplication::topLevelWidgets().size();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, f.start(rows_of({{"A", 5}})));
        QDir::setCurrent(program);
        // Windows scheduled with deleteLater only go once deferred deletes are run, so the count
        // is compared after this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(QApplication::topLevelWidgets().size(), windows);
        // A failed start sends no button state to the link.
        QVERIFY(f.link.button_states.isEmpty());
    }
};

QTEST_MAIN(TimerConstructionTest)
#include "test_timer_construction.moc"
