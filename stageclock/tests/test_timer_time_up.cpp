// The time-up phase: its look in both windows, the flashing, the notification
// and the sound of an event's last seconds.
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "stageclock/tests/timer_fixture.h"
#include "stageclock/title_case.h"

namespace {

// Reads the palette colour the label paints its text with.
QColor text_colour(const QLabel* label) { return label->palette().color(QPalette::WindowText); }
// Reads the palette colour the label paints its background with.
QColor background(const QLabel* label) { return label->palette().color(QPalette::Window); }

}  // namespace

class TimerTimeUpTest : public QObject {
    Q_OBJECT
  private slots:
    // Runs the test once in each timer mode, through the "mode" column.
    void entering_time_up_data() { add_both_modes(); }
    void entering_time_up() {
        QFETCH(QString, mode);
        TimerFixture f;
        f.settings.selected_mode = mode;
        f.settings.time_up_text = "OVER TIME";
        // WELCOME lasts one minute: 59 ticks keep counting, and the 60th enters time-up. On
        // entering, the clock font shrinks by 15 points from the time font size.
        TimerScreenOne& t = f.start(rows_of({{"WELCOME", 1}, {"SERMON", 5}}));
        TimerFixture::seconds(t, 59);
        QVERIFY(!t.get_in_time_up());
        TimerFixture::seconds(t, 1);
        QVERIFY(t.get_in_time_up());
        QCOMPARE(t.get_time_label_font().point_size(), t.get_time_font_size() - 15);
        // The null pass checks the control window's own labels, and the second pass checks the
        // display window's. Both must show the same time-up text, colours and clock.
        for (TimerScreenTwo* two : {static_cast<TimerScreenTwo*>(nullptr), t.get_screentwo()}) {
            const QLabel* title = two ? two->title_label() : t.get_title_label();
            const QLabel* time = two ? two->time_label() : t.get_time_label();
            QCOMPARE(title->text(), "OVER TIME");
            QCOMPARE(background(title), QColor("red"));
            QCOMPARE(text_colour(title), QColor("white"));
            QCOMPARE(background(time), QColor("black"));
            QCOMPARE(text_colour(time), QColor("red"));
            QCOMPARE(time->text(), "+00:00");
        }
        // While time-up lasts, pause, add, subtract and Space are all off.
        QVERIFY(!t.get_pause_button()->isEnabled());
        QVERIFY(!t.get_add_button()->isEnabled());
        QVERIFY(!t.get_subtract_button()->isEnabled());
        QVERIFY(!t.get_timer_one()->is_bound(Qt::Key_Space));
        QVERIFY(t.get_next_button()->isEnabled());  // moving on and closing still act
        QVERIFY(t.get_timer_one()->is_bound(Qt::Key_Right));

        // The next event takes the counting look back.
        t.get_next_button()->click();
        QCOMPARE(t.get_title_label()->text(), "SERMON");
        QCOMPARE(background(t.get_screentwo()->time_label()), QColor("#000000"));
        QCOMPARE(text_colour(t.get_title_label()), QColor("#000000"));
        QCOMPARE(t.get_time_label_font().point_size(), t.get_time_font_size());
    }

    // Where the title line is hidden while counting, time-up shows it above
    // the clock, sized from its width; a move hides it again.
    void time_up_layout_data() {
        // labels is the selected labels text. next says whether the next line shows in that
        // display. title_while_counting says whether the title line shows once a move leaves
        // time-up. Text that matches no known display, such as "Clock", behaves like time only.
        QTest::addColumn<QString>("labels");
        QTest::addColumn<bool>("next");
        QTest::addColumn<bool>("title_while_counting");
        QTest::newRow("title, time, next") << "Title, Time, Next" << true << true;
        QTest::newRow("title and time") << "Title and Time" << false << true;
        QTest::newRow("time and next") << "Time and Next" << true << false;
        QTest::newRow("time only") << "Time Only - Fullscreen" << false << false;
        QTest::newRow("any other text") << "Clock" << false << false;
    }
    void time_up_layout() {
        QFETCH(QString, labels);
        QFETCH(bool, next);
        QFETCH(bool, title_while_counting);
        TimerFixture f;
        f.settings.selected_labels = labels;
        f.settings.screen_width = 1366;
        // WELCOME has no time, so time-up starts with the run and no tick is needed.
        TimerScreenOne& t = f.start(rows_of({{"WELCOME", 0}, {"SERMON", 5}}));
        QVERIFY(t.get_in_time_up());
        for (const QLabel* title :
             std::initializer_list<const QLabel*>{t.get_title_label(), t.get_screentwo()->title_label()})
            QVERIFY(!title->isHidden());
        for (const QLabel* line :
             std::initializer_list<const QLabel*>{t.get_next_label(), t.get_screentwo()->next_label()})
            QCOMPARE(!line->isHidden(), next);
        // The title font comes from the screen width: (1366 - 6) / 20 = 68 points.
        QCOMPARE(t.get_title_label_font().point_size(), (1366 - 6) / 20);
        QCOMPARE(t.get_screentwo()->title_label()->text(), "Time Up");

        // Moving to SERMON leaves time-up, so the title's visibility goes back to the display's
        // counting layout, while the next line stays as it was.
        t.get_next_button()->click();
        for (const QLabel* title :
             std::initializer_list<const QLabel*>{t.get_title_label(), t.get_screentwo()->title_label()})
            QCOMPARE(!title->isHidden(), title_while_counting);
        for (const QLabel* line :
             std::initializer_list<const QLabel*>{t.get_next_label(), t.get_screentwo()->next_label()})
            QCOMPARE(!line->isHidden(), next);
    }

    // Only the exact text "Yes" flashes. "No" and lowercase "yes" keep white text. Each list gives
    // the title's text colour at four successive seconds.
    void flashing_starts_invisible_data() {
        QTest::addColumn<QString>("flash");
        QTest::addColumn<QStringList>("colours");
        QTest::newRow("Yes") << "Yes" << QStringList({"red", "white", "red", "white"});
        QTest::newRow("No") << "No" << QStringList({"white", "white", "white", "white"});
        QTest::newRow("other case") << "yes" << QStringList({"white", "white", "white", "white"});
    }
    void flashing_starts_invisible() {
        QFETCH(QString, flash);
        QFETCH(QStringList, colours);
        TimerFixture f;
        f.settings.flash_time_up = flash;
        TimerScreenOne& t = f.start(rows_of({{"WELCOME", 0}}));
        // With "Yes", the first check sees red text on the red background, so the flash begins
        // invisible and then turns white on the next second. Each pass checks and then advances
        // one second.
        for (const QString& colour : colours) {
            QCOMPARE(text_colour(t.get_title_label()), QColor(colour));
            QCOMPARE(text_colour(t.get_screentwo()->title_label()), QColor(colour));
            QCOMPARE(background(t.get_screentwo()->title_label()), QColor("red"));
            TimerFixture::seconds(t, 1);
        }
    }

    void notification_unless_the_timer_is_in_front_data() {
        // in_front is the foreground title the fake reports. Only the exact title "Timer" holds
        // the notification back: an empty title, the main window's title or "Timer " with a
        // trailing space all let it through.
        QTest::addColumn<QString>("in_front");
        QTest::addColumn<bool>("sent");
        QTest::newRow("main window") << "Tavrin" << true;
        QTest::newRow("another program") << "" << true;
        QTest::newRow("a window titled Timer") << "Timer" << false;
        QTest::newRow("almost Timer") << "Timer " << true;
    }
    void notification_unless_the_timer_is_in_front() {
        QFETCH(QString, in_front);
        QFETCH(bool, sent);
        TimerFixture f;
        f.foreground->set_title(in_front);
        TimerScreenOne& t = f.start(rows_of({{"WELCOME ADDRESS", 1}}));
        TimerFixture::seconds(t, 59);
        QVERIFY(f.notifier->sent.isEmpty());
        // Five more seconds pass the time-up start and run on inside it, yet at most one
        // notification is sent.
        TimerFixture::seconds(t, 5);
        QCOMPARE(f.notifier->sent.size(), sent ? 1 : 0);
        if (!sent) return;
        const Notification& n = f.notifier->sent.first();
        QCOMPARE(n.title, "Time Up");
        // The message is "For: " followed by the title-cased event title. The timeout is ten
        // seconds.
        QCOMPARE(n.message, "For: Welcome Address");
        QCOMPARE(n.app_name, "Tavrin");
        QCOMPARE(n.app_icon, "logo.ico");
        QCOMPARE(n.ticker, "Tavrin Time Up");
        QCOMPARE(n.timeout_s, std::optional<int>(10));
    }

    // A letter after a digit or an apostrophe is cased as the start of a word, so "2ND" becomes
    // "2Nd". Accented capitals are lowered. Letters outside the basic plane are kept as they are,
    // and "OK" after them still becomes "Ok".
    void title_case_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("cased");
        QTest::newRow("words") << "WELCOME ADDRESS"
                               << "Welcome Address";
        QTest::newRow("digit is not cased") << "2ND READING"
                                            << "2Nd Reading";
        QTest::newRow("symbols") << "Q&A"
                                 << "Q&A";
        QTest::newRow("apostrophe") << "CHILDREN'S TIME"
                                    << "Children'S Time";
        QTest::newRow("accents") << "ÉLAN ÜBER"
                                 << "Élan Über";
        QTest::newRow("beyond the basic plane") << "𝐀𝐁 OK"
                                                << "𝐀𝐁 Ok";
        QTest::newRow("empty") << ""
                               << "";
    }
    void title_case() {
        QFETCH(QString, title);
        QFETCH(QString, cased);
        QCOMPARE(::title_case(title), cased);
    }

    // With a one-minute event, the ticks that start the sound.
    void sound_window_data() {
        // lead is the sound's start in seconds before the end. first is the first tick that found
        // a sound played, where 0 is the start and -1 is never. plays is the total. For example, a
        // lead of 5 on a 60-second event plays at ticks 55 to 59, which is five plays.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("sound");
        QTest::addColumn<int>("lead");
        QTest::addColumn<int>("first");  // first tick (0 = the start) that starts it
        QTest::addColumn<int>("plays");
        for (const char* mode : {"Count Down", "Count Up"}) {
            QTest::addRow("%s, last 5", mode) << mode << "Tick Tock" << 5 << 55 << 5;
            QTest::addRow("%s, last 10", mode) << mode << "Tick Tock" << 10 << 50 << 10;
            QTest::addRow("%s, last 60", mode) << mode << "Tick Tock" << 60 << 0 << 60;
            QTest::addRow("%s, None", mode) << mode << "None" << 60 << -1 << 0;
        }
    }
    void sound_window() {
        QFETCH(QString, mode);
        QFETCH(QString, sound);
        QFETCH(int, lead);
        QFETCH(int, first);
        QFETCH(int, plays);
        TimerFixture f;
        f.settings.selected_mode = mode;
        f.settings.enable_sound = sound;
        f.settings.sound_begins_int = lead;
        TimerScreenOne& t = f.start(rows_of({{"WELCOME", 1}}));
        // A sound played during start itself counts as tick 0, as in the 60-second-lead rows.
        int first_tick = f.sound.played.isEmpty() ? -1 : 0;
        // 70 ticks run ten past the event's end, so any sound in the time-up phase would show in
        // the count.
        for (int tick = 1; tick <= 70; ++tick) {
            TimerFixture::seconds(t, 1);
            if (first_tick < 0 && !f.sound.played.isEmpty()) first_tick = tick;
        }
        QCOMPARE(first_tick, first);
        QCOMPARE(f.sound.played.size(), plays);  // none in the time-up phase
        for (const QString& file : f.sound.played) QCOMPARE(file, "sound_files/tick_tock.wav");
    }

    // Only the four exact names map to files. A different letter case or a file path plays
    // nothing.
    void only_the_four_names_play_data() {
        QTest::addColumn<QString>("sound");
        QTest::addColumn<QString>("file");
        QTest::newRow("Bubble Gum") << "Bubble Gum"
                                    << "sound_files/bubble_gum.wav";
        QTest::newRow("Clock Chime") << "Clock Chime"
                                     << "sound_files/clock_chime.wav";
        QTest::newRow("Tick Tock") << "Tick Tock"
                                   << "sound_files/tick_tock.wav";
        QTest::newRow("Ticking Clock") << "Ticking Clock"
                                       << "sound_files/ticking_clock.wav";
        QTest::newRow("letter case differs") << "tick tock"
                                             << "";
        QTest::newRow("a path") << "sound_files/tick_tock.wav"
                                << "";
    }
    void only_the_four_names_play() {
        QFETCH(QString, sound);
        QFETCH(QString, file);
        TimerFixture f;
        f.settings.enable_sound = sound;
        TimerScreenOne& t = f.start(rows_of({{"WELCOME", 1}}));
        // With the fixture's other settings, 59 seconds give ten plays of the named file.
        TimerFixture::seconds(t, 59);
        QCOMPARE(f.sound.played, file.isEmpty() ? QStringList() : QStringList(10, file));
    }
};

QTEST_MAIN(TimerTimeUpTest)
#include "test_timer_time_up.moc"
