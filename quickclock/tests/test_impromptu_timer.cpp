// The impromptu timer through its keys and the tick seam: setting the minutes,
// the countdown, pause, reset, the sound window, the time-up phase and close.
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "platform/testing/fake_foreground_title.h"
#include "platform/testing/fake_notifier.h"
#include "platform/testing/fake_screen_reader.h"
#include "platform/testing/fake_sound_player.h"
#include "quickclock/impromptu_screen_one.h"
#include "timerkit/testing/fake_main_window_link.h"
#include "timerkit/testing/fake_tick_clock.h"
#include "timerkit/testing/focus_reading.h"
#include "timerkit/testing/test_run_settings.h"
#include "timerkit/timer_window.h"

namespace {

// Defaults give a 1920-pixel screen, a "+" overrun sign, no flashing, no sound and a shown display
// window; each test changes only the fields it checks.
struct Settings {
    int screen_width = 1920;
    QString time_up_sign = "+";
    QString flash_time_up = "No";
    QString enable_sound = "None";
    int sound_begins_int = 10;
    QString extend_screen = "enable";
};

const QString theme = "#1e90ff";
const QString foreground = "#000000";

// The run the main window would hand over: the shared test settings with the
// fields `s` varies, in a theme that the look checks tell from black, and in
// Count Up, which the impromptu timer does not read.
RunSettings run_settings(const Settings& s, const QString& mode = "Count Up") {
    RunSettings run = test_run_settings();
    run.screen_width = s.screen_width;
    run.selected_theme = theme;
    run.timer_foreground = foreground;
    run.selected_mode = mode;
    run.time_up_text = "TIME UP";
    run.flash_time_up = s.flash_time_up;
    run.time_up_sign = s.time_up_sign;
    run.enable_sound = s.enable_sound;
    run.sound_begins_int = s.sound_begins_int;
    run.extend_screen = s.extend_screen;
    return run;
}

// One run of the timer on fake services, as the main window starts it.
struct Run {
    // The fakes are declared before `timer` is made in the constructor body, and members outlive
    // the destructor body, so every fake exists for the whole life of the timer and its windows.
    FakeTickClock tick_clock;
    FakeSoundPlayer sound;
    FakeNotifier notifier;
    FakeForegroundTitle foreground_title{"Tavrin"};
    FakeScreenReader reader;
    FakeMainWindowLink main_window;
    // QPointer turns null when its object is deleted, which lets tests check that the timer and
    // both windows went, and keeps the destructor's delete harmless when they already have.
    QPointer<ImpromptuScreenOne> timer;
    QPointer<QWidget> one;
    QPointer<QWidget> two;

    explicit Run(const Settings& s = {}) {
        timer = new ImpromptuScreenOne(run_settings(s), &main_window);
        one = timer->get_impromptu_one();
        two = timer->get_screentwo()->impromptu_two();
    }
    // Deleting the control window takes the timer, which it owns, and the timer's
    // ImpromptuScreenTwo deletes the display window; when the window is gone already this deletes
    // null.
    ~Run() { delete one.data(); }

    void keys(Qt::Key key, int times = 1) {
        // Each keyClick is a fresh press and release, never an auto-repeat, so a key bound to act
        // once per press acts every time.
        for (int i = 0; i < times; ++i) QTest::keyClick(one.data(), key);
    }
    // Runs the pending tick of the phase, `times` times.
    void ticks(int times = 1) {
        for (int i = 0; i < times; ++i) {
            // Exactly one chain may be pending: the check fails when both or neither are, and a
            // failed QVERIFY returns from this helper, so no further ticks run.
            QVERIFY(timer->get_count_run().is_pending() != timer->get_time_up_run().is_pending());
            (timer->get_count_run().is_pending() ? timer->get_count_run() : timer->get_time_up_run())
                .fire_now();
        }
    }
    // The clock of the control window, after checking the display window shows the same.
    QString clock() const {
        const QString shown = timer->get_time_label()->text();
        // A mismatch returns a text no clock shows, so the caller's QCOMPARE fails and prints it.
        if (timer->get_screentwo()->time_label()->text() != shown) return "windows differ";
        return shown;
    }
    bool ticking() const {
        return timer->get_count_run().is_pending() || timer->get_time_up_run().is_pending();
    }
    // Not the negation of title_lines_hidden: with one line shown and the other hidden, both are
    // false.
    bool title_lines_shown() const {
        return !timer->get_title_label()->isHidden() && !timer->get_screentwo()->title_label()->isHidden();
    }
    bool title_lines_hidden() const {
        return timer->get_title_label()->isHidden() && timer->get_screentwo()->title_label()->isHidden();
    }
    // Starts a countdown of `minutes` and runs it into the time-up phase.
    void run_out(int minutes) {
        keys(Qt::Key_Up, minutes);
        keys(Qt::Key_Space);
        // For one minute, Space shows 01:00, ticks 1 to 59 show 00:59 to 00:01, and tick 60 finds
        // no seconds left and shows +00:00 with a time-up tick pending.
        ticks(minutes * 60);
    }
};

QColor colour(const QLabel* label, QPalette::ColorRole role) { return label->palette().color(role); }

// Both labels of one line have the colours `background` on `text`.
bool coloured(const QLabel* one, const QLabel* two, const QString& background, const QString& text) {
    // QColor::fromString reads both colour names such as "red" and hex values, so either form
    // compares.
    for (const QLabel* label : std::initializer_list<const QLabel*>{one, two})
        if (colour(label, QPalette::Window) != QColor::fromString(background) ||
            colour(label, QPalette::WindowText) != QColor::fromString(text))
            return false;
    return true;
}

bool in_setting_look(const Run& run) {
    ImpromptuScreenOne& t = *run.timer;
    // What pre_count sets up: a zero clock, hidden title lines, no pending tick, the clock font at
    // its measured size and the theme colours on both windows.
    return run.clock() == "00:00" && run.title_lines_hidden() && !run.ticking() &&
           t.get_time_label_font().point_size() == t.get_time_font_size() &&
           coloured(t.get_time_label(), t.get_screentwo()->time_label(), theme, foreground);
}

}  // namespace

class ImpromptuTimerTest : public QObject {
    Q_OBJECT
  private slots:
    // Relative paths such as "sound_files/tick_tock.wav" and "logo.ico" are read from the
    // program's folder; a_constructor_that_fails_leaves_no_window leaves it for an empty one.
    void initTestCase() { QDir::setCurrent(qEnvironmentVariable("TAVRIN_PROGRAM_DIR")); }

    void opens_in_the_setting_phase_on_both_windows() {
        Run run;
        ImpromptuScreenOne& t = *run.timer;
        QCOMPARE(run.one->windowTitle(), "Impromptu");
        QCOMPARE(run.two->windowTitle(), "Impromptu");
        QVERIFY(run.one->isVisible());
        // The display window sits to the right of the primary screen, at x equal to the 1920-pixel
        // screen width.
        QCOMPARE(run.two->geometry(), QRect(1920, 0, 1920, 1080));
        QVERIFY(run.two->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(in_setting_look(run));
        QVERIFY(t.get_impromptu_exists());
        QCOMPARE(t.get_title_label_font().font().family(), "Liberation Serif");
        QCOMPARE(t.get_screentwo()->time_label()->font(), t.get_time_label()->font());
        QVERIFY(t.get_time_label()->font().bold());
        // Opening the timer sends the main window no button state; only closing does.
        QVERIFY(run.main_window.button_states.isEmpty());
    }

    // What a screen reader reads of the focus: the window's title as its name,
    // the title line shown and the clock as its description, as they stand;
    // and what it is told to speak: the clock at a reset, the time-up text as
    // the phase begins, nothing as the clock counts.
    void the_focus_tells_the_title_shown_and_the_clock() {
        Run run;
        // Activation reaches the window asynchronously, so the focus is polled, for up to 30
        // seconds.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), run.one.data(), 30000);
        QCOMPARE(focus_text(QAccessible::Name), "Impromptu");
        QCOMPARE(focus_text(QAccessible::Description), "00:00");
        // take returns what was spoken and clears it, so each later take sees only what followed.
        QCOMPARE(run.reader.take(), QStringList{"00:00"});
        QCOMPARE(run.reader.last_focus(), run.one.data());

        run.keys(Qt::Key_Up, 2);
        QCOMPARE(focus_text(QAccessible::Description), "02:00");
        run.keys(Qt::Key_Space);
        run.ticks(3);
        // Space shows 02:00, and three ticks count 01:59, 01:58 and 01:57.
        QCOMPARE(focus_text(QAccessible::Description), "01:57");
        QCOMPARE(run.reader.take(), QStringList{});
        run.keys(Qt::Key_Delete);
        QCOMPARE(focus_text(QAccessible::Description), "00:00");
        QCOMPARE(run.reader.take(), QStringList{"00:00"});

        run.run_out(1);
        // As the time-up phase begins, the title line and the clock are spoken as one text.
        QCOMPARE(run.reader.take(), QStringList{"TIME UP, +00:00"});
        run.ticks(3);
        QCOMPARE(focus_text(QAccessible::Name), "Impromptu");
        // Three overrun ticks after +00:00 reach +00:03.
        QCOMPARE(focus_text(QAccessible::Description), "TIME UP, +00:03");
        QCOMPARE(run.reader.take(), QStringList{});
    }

    // The clock label is 6 pixels narrower than the window.
    void clock_size_follows_the_measured_label_width_data() {
        QTest::addColumn<int>("screen_width");
        QTest::addColumn<int>("size");
        // The 3-pixel layout margins make the label 6 pixels narrower than the window; the rows
        // bracket the steps of the font size at label widths 1525 and 1250.
        QTest::newRow("label 1525") << 1531 << 330;
        QTest::newRow("label 1524") << 1530 << 300;
        QTest::newRow("label 1250") << 1256 << 300;
        QTest::newRow("label 1249") << 1255 << 250;
    }
    void clock_size_follows_the_measured_label_width() {
        QFETCH(int, screen_width);
        QFETCH(int, size);
        Run run(Settings{.screen_width = screen_width});
        QCOMPARE(run.timer->get_time_label()->width(), screen_width - 6);
        QCOMPARE(run.timer->get_time_font_size(), size);
        QCOMPARE(run.timer->get_time_label()->font().pointSize(), size);
    }

    void the_display_window_is_hidden_only_for_disable_data() {
        QTest::addColumn<QString>("extend_screen");
        QTest::addColumn<bool>("shown");
        QTest::newRow("enable") << "enable" << true;
        QTest::newRow("disable") << "disable" << false;
        // Only the exact lower-case value hides the window: "Disable" leaves it shown.
        QTest::newRow("Disable") << "Disable" << true;
    }
    void the_display_window_is_hidden_only_for_disable() {
        QFETCH(QString, extend_screen);
        QFETCH(bool, shown);
        Run run(Settings{.extend_screen = extend_screen});
        QCOMPARE(run.two->isVisible(), shown);
        // Hidden or not, it follows the clock.
        run.keys(Qt::Key_Up, 2);
        QCOMPARE(run.timer->get_screentwo()->time_label()->text(), "02:00");
    }

    void up_and_down_set_whole_minutes_never_below_zero() {
        Run run;
        run.keys(Qt::Key_Down);
        QCOMPARE(run.clock(), "00:00");
        QCOMPARE(run.timer->get_event_time(), 0);
        // 101 presses then one Down leave 100 minutes: the minutes are never wrapped into hours,
        // and 100 x 60 = 6000 seconds.
        run.keys(Qt::Key_Up, 101);
        run.keys(Qt::Key_Down);
        QCOMPARE(run.clock(), "100:00");
        QCOMPARE(run.timer->get_event_time_in_secs(), 6000);
        // 102 Downs from 100 stop at zero; the extra two do nothing.
        run.keys(Qt::Key_Down, 102);
        QCOMPARE(run.clock(), "00:00");
        QCOMPARE(run.timer->get_event_time(), 0);
    }

    void space_at_zero_minutes_does_nothing() {
        Run run;
        // With zero minutes next_event returns before unbinding anything, so Up still sets minutes
        // afterwards.
        run.keys(Qt::Key_Space);
        QVERIFY(in_setting_look(run));
        run.keys(Qt::Key_Up);
        QCOMPARE(run.clock(), "01:00");
    }

    void a_held_space_starts_once_and_a_held_up_keeps_counting() {
        Run run;
        auto held = [&](Qt::Key key, int repeats) {
            // The first press is a plain press and the later ones carry the auto-repeat flag, as a
            // held key sends them; no releases are sent.
            for (int i = 0; i <= repeats; ++i) {
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), i > 0);
                QApplication::sendEvent(run.one.data(), &press);
            }
        };
        held(Qt::Key_Up, 4);
        // Up acts on repeats too: 1 press plus 4 repeats give five minutes.
        QCOMPARE(run.clock(), "05:00");
        held(Qt::Key_Space, 3);
        // Space is bound to act once per press, so the repeats neither pause nor restart the
        // countdown.
        QVERIFY(!run.timer->get_pause_value());
        QVERIFY(run.timer->get_count_run().is_pending());
    }

    void a_one_minute_countdown_ends_in_the_time_up_look() {
        Run run;
        ImpromptuScreenOne& t = *run.timer;
        run.keys(Qt::Key_Up);
        run.keys(Qt::Key_Space);
        QCOMPARE(run.clock(), "01:00");
        // Starting shows the full time at once and arms the next tick a second later.
        QCOMPARE(t.get_count_run().pending_interval_ms(), 1000);
        // Up and Down are unbound while counting, so the clock does not change.
        run.keys(Qt::Key_Up);
        run.keys(Qt::Key_Down);
        QCOMPARE(run.clock(), "01:00");
        run.ticks();
        QCOMPARE(run.clock(), "00:59");
        run.ticks(58);
        QCOMPARE(run.clock(), "00:01");
        QVERIFY(run.title_lines_hidden());
        QVERIFY(run.notifier.sent.isEmpty());

        // The sixtieth tick finds no seconds left and starts the time-up phase.
        run.ticks();
        QCOMPARE(run.clock(), "+00:00");
        QVERIFY(!t.get_count_run().is_pending());
        QVERIFY(t.get_time_up_run().is_pending());
        QVERIFY(run.title_lines_shown());
        QCOMPARE(t.get_title_label()->text(), "TIME UP");
        QCOMPARE(t.get_screentwo()->title_label()->text(), "TIME UP");
        QCOMPARE(t.get_time_label_font().point_size(), t.get_time_font_size() - 15);
        // The title line, now in the layout, is also 6 pixels narrower than the 1920-pixel window;
        // its font is sized from that width.
        QCOMPARE(t.get_title_label()->width(), 1920 - 6);
        QCOMPARE(t.get_title_label_font().point_size(), 95);
        QCOMPARE(t.get_screentwo()->title_label()->font().pointSize(), t.get_title_label_font().point_size());
        QVERIFY(coloured(t.get_title_label(), t.get_screentwo()->title_label(), "red", "white"));
        // In the time-up look the clock turns red on black and the title line shows white on red.
        QVERIFY(coloured(t.get_time_label(), t.get_screentwo()->time_label(), "black", "red"));

        // In the time-up phase Space, Up and Down are all unbound.
        for (Qt::Key key : {Qt::Key_Space, Qt::Key_Up, Qt::Key_Down}) run.keys(key);
        QCOMPARE(run.clock(), "+00:00");
        run.ticks();
        QCOMPARE(run.clock(), "+00:01");
    }

    void the_overrun_carries_its_sign_and_is_never_wrapped_data() {
        QTest::addColumn<QString>("sign");
        QTest::addColumn<int>("overrun_ticks");
        QTest::addColumn<QString>("shown");
        QTest::newRow("+") << "+" << 1 << "+00:01";
        QTest::newRow("- counts up too") << "-" << 2 << "-00:02";
        QTest::newRow("None") << "None" << 1 << "00:01";
        // 6000 overrun seconds show as 100 minutes, not as hours.
        QTest::newRow("100 minutes") << "+" << 6000 << "+100:00";
    }
    void the_overrun_carries_its_sign_and_is_never_wrapped() {
        QFETCH(QString, sign);
        QFETCH(int, overrun_ticks);
        QFETCH(QString, shown);
        Run run(Settings{.time_up_sign = sign});
        run.run_out(1);
        run.ticks(overrun_ticks);
        QCOMPARE(run.clock(), shown);
    }

    void flashing_hides_the_time_up_text_every_other_second_data() {
        QTest::addColumn<QString>("flash");
        QTest::addColumn<QStringList>("text_colours");  // on the first, second and third time-up tick
        // With flashing, the title text turns red on its red background every other second, hiding
        // it.
        QTest::newRow("Yes") << "Yes" << QStringList{"red", "white", "red"};
        QTest::newRow("No") << "No" << QStringList{"white", "white", "white"};
    }
    void flashing_hides_the_time_up_text_every_other_second() {
        QFETCH(QString, flash);
        QFETCH(QStringList, text_colours);
        Run run(Settings{.flash_time_up = flash});
        run.run_out(1);
        ImpromptuScreenOne& t = *run.timer;
        for (const QString& text_colour : text_colours) {
            QVERIFY(coloured(t.get_title_label(), t.get_screentwo()->title_label(), "red", text_colour));
            run.ticks();
        }
    }

    void a_pause_holds_the_clock_and_the_resume_shows_the_next_second_at_once() {
        Run run;
        ImpromptuScreenOne& t = *run.timer;
        run.keys(Qt::Key_Up, 4);
        run.keys(Qt::Key_Space);
        // Four minutes are 240 seconds; 40 ticks leave 03:20 shown with 199 seconds to go.
        run.ticks(40);
        QCOMPARE(run.clock(), "03:20");
        run.keys(Qt::Key_Space);
        QCOMPARE(run.clock(), "03:20");
        // The pause only sets the flag, so this tick is still pending and runs.
        run.ticks();  // the tick pending at the pause finds it and arms none
        QCOMPARE(run.clock(), "03:20");
        QVERIFY(!run.ticking());
        run.keys(Qt::Key_Space);
        // The resume shows the next second at once, without waiting a full second.
        QCOMPARE(run.clock(), "03:19");
        QCOMPARE(t.get_count_run().pending_interval_ms(), 1000);
        run.ticks();
        QCOMPARE(run.clock(), "03:18");
    }

    void quick_pauses_and_resumes_keep_one_tick_chain() {
        Run run;
        ImpromptuScreenOne& t = *run.timer;
        run.keys(Qt::Key_Up);
        run.keys(Qt::Key_Space);
        run.tick_clock.advance_ms(300);
        // The pause sets the flag and the resume cancels the tick still pending before counting at
        // once, so 00:59 shows and one tick is armed.
        run.keys(Qt::Key_Space, 2);  // within the second: the first tick is still pending
        run.tick_clock.advance_ms(300);
        run.keys(Qt::Key_Space, 2);
        // The second pair counts once more, to 00:58, with still one pending tick.
        QCOMPARE(run.clock(), "00:58");
        // The ticks run one second apart from the last resume, one value each.
        QCOMPARE(t.get_count_run().pending_interval_ms(), 1000);
        run.tick_clock.advance_ms(1000);
        run.ticks();
        QCOMPARE(run.clock(), "00:57");
        run.keys(Qt::Key_Delete);
        QVERIFY(!run.ticking());
        QCOMPARE(run.clock(), "00:00");
    }

    void a_pause_after_the_last_second_times_up_at_the_resume_data() {
        QTest::addColumn<bool>("resumed_before_the_pending_tick");
        QTest::newRow("resumed later") << false;
        QTest::newRow("resumed within the second") << true;
    }
    void a_pause_after_the_last_second_times_up_at_the_resume() {
        QFETCH(bool, resumed_before_the_pending_tick);
        Run run;
        run.keys(Qt::Key_Up);
        run.keys(Qt::Key_Space);
        // After 59 ticks the clock shows 00:01 with no seconds left, so the next count_down enters
        // the time-up phase.
        run.ticks(59);
        run.keys(Qt::Key_Space);
        // Either the pending tick runs into the pause and arms nothing, or the resume cancels it;
        // both leave one chain for the phase.
        if (!resumed_before_the_pending_tick) run.ticks();
        QCOMPARE(run.clock(), "00:01");
        run.keys(Qt::Key_Space);
        QCOMPARE(run.clock(), "+00:00");
        QVERIFY(run.title_lines_shown());
        // Only the overrun ticks on: one value a second, one notification.
        run.ticks();
        QCOMPARE(run.clock(), "+00:01");
        // The late resume notifies once, not again for the tick cancelled or run into the pause.
        QCOMPARE(run.notifier.sent.size(), 1);
    }

    void reset_returns_to_the_setting_phase_from_every_phase_data() {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<Qt::Key>("key");
        for (const char* phase : {"setting", "counting", "paused", "time-up"}) {
            QTest::addRow("%s, Delete", phase) << QString(phase) << Qt::Key_Delete;
            QTest::addRow("%s, BackSpace", phase) << QString(phase) << Qt::Key_Backspace;
        }
    }
    void reset_returns_to_the_setting_phase_from_every_phase() {
        QFETCH(QString, phase);
        QFETCH(Qt::Key, key);
        Run run;
        run.keys(Qt::Key_Up, 7);
        if (phase != "setting") run.keys(Qt::Key_Space);
        if (phase == "paused") run.keys(Qt::Key_Space);
        // 420 ticks reach +00:00 and 3 more reach +00:03, so the reset must also clear a nonzero
        // overrun.
        if (phase == "time-up") run.ticks(7 * 60 + 3);

        run.keys(key);
        QVERIFY(in_setting_look(run));
        QCOMPARE(run.timer->get_time_up_t(), 0);
        // Up, Down and space act as in the setting phase, and a new time-up
        // phase counts its overrun from zero again.
        run.keys(Qt::Key_Up, 2);
        run.keys(Qt::Key_Down);
        // Two Ups and one Down leave one minute, proving the keys are bound again after the reset.
        QCOMPARE(run.clock(), "01:00");
        run.keys(Qt::Key_Space);
        run.ticks(60);
        QCOMPARE(run.clock(), "+00:00");
    }

    void the_sound_starts_on_the_last_seconds_only_data() {
        QTest::addColumn<QString>("sound");
        QTest::addColumn<int>("lead");
        QTest::addColumn<QStringList>("shown_with_sound");  // the first and last clock, and how many
        // With a 5-second lead the sound starts on each of the last five clocks, 00:05 to 00:01.
        QTest::newRow("last 5 seconds") << "Tick Tock" << 5 << QStringList{"00:05", "00:01", "5"};
        QTest::newRow("lead as long as the countdown")
            << "Tick Tock" << 60 << QStringList{"01:00", "00:01", "60"};
        QTest::newRow("None") << "None" << 60 << QStringList{};
        // The setting is compared with its letter case, so "tick tock" plays nothing.
        QTest::newRow("letter case differs") << "tick tock" << 60 << QStringList{};
    }
    void the_sound_starts_on_the_last_seconds_only() {
        QFETCH(QString, sound);
        QFETCH(int, lead);
        QFETCH(QStringList, shown_with_sound);
        Run run(Settings{.enable_sound = sound, .sound_begins_int = lead});
        QStringList shown;  // the clock after each start of the sound
        auto note = [&](qsizetype before) {
            if (run.sound.played.size() > before) shown << run.clock();
        };
        run.keys(Qt::Key_Up);
        run.keys(Qt::Key_Space);
        note(0);
        // 60 ticks reach the time-up phase, and the five after it check that the overrun plays
        // nothing.
        for (int tick = 0; tick < 65; ++tick) {  // into the time-up phase, which plays nothing
            const qsizetype before = run.sound.played.size();
            run.ticks();
            note(before);
        }
        QCOMPARE(run.sound.played.size(), shown.size());
        // Reduced to the first clock, the last clock and the count, to compare with one short row.
        if (!shown.isEmpty()) shown = QStringList{shown.first(), shown.last(), QString::number(shown.size())};
        QCOMPARE(shown, shown_with_sound);
        for (const QString& file : run.sound.played) QCOMPARE(file, "sound_files/tick_tock.wav");
    }

    // The program held up (a loaded machine, a stopped process): the tick
    // that runs late shows the time that has really passed, with at most its
    // own sound start and one time-up. A one-minute countdown runs `on_time`
    // ticks a second apart, then the next tick runs `held` seconds late.
    void a_late_tick_shows_the_time_that_has_passed_data() {
        QTest::addColumn<int>("on_time");
        QTest::addColumn<int>("held");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("sounds");
        // 20 ticks leave 00:40 with 39 seconds to go; the next runs 5 seconds late, so 5 more are
        // counted silently before showing 34 seconds, 00:34.
        QTest::newRow("held 5 s mid-countdown") << 20 << 5 << "00:34" << 0;
        // 45 ticks leave 14 seconds; 8 are counted silently, and 00:06 falls inside the 10-second
        // sound lead, so this tick starts the sound once.
        QTest::newRow("held across the last seconds") << 45 << 8 << "00:06" << 1;
        // 50 ticks leave 9 seconds; of 14 late seconds, 9 finish the countdown and 5 become
        // overrun, so the same tick enters time-up at +00:05, with its notification and no sound.
        QTest::newRow("held across the end") << 50 << 14 << "+00:05" << 0;
        // 70 ticks reach +00:10 with the overrun counter at 11; three late seconds make it 14,
        // shown as +00:14.
        QTest::newRow("held in the overrun") << 70 << 3 << "+00:14" << 0;
    }
    void a_late_tick_shows_the_time_that_has_passed() {
        QFETCH(int, on_time);
        QFETCH(int, held);
        QFETCH(QString, shown);
        QFETCH(int, sounds);
        Run run(Settings{.enable_sound = "Tick Tock"});
        run.keys(Qt::Key_Up);
        run.keys(Qt::Key_Space);
        for (int second = 1; second <= on_time; ++second) {
            run.tick_clock.set_ms(second * 1000);
            run.ticks();
        }
        const qsizetype played = run.sound.played.size();
        // The tick was due at (on_time + 1) seconds; the extra 300 ms fall short of another whole
        // second.
        run.tick_clock.set_ms((on_time + 1 + held) * 1000 + 300);
        run.ticks();
        QCOMPARE(run.clock(), shown);
        QCOMPARE(run.sound.played.size() - played, sounds);
        QCOMPARE(run.notifier.sent.size(), shown.startsWith('+') ? 1 : 0);
        // After the late tick a chain still runs, in whichever phase it left.
        QVERIFY(run.ticking());
    }

    void time_up_notifies_only_when_neither_window_is_in_front_data() {
        QTest::addColumn<QString>("in_front");
        QTest::addColumn<bool>("notified");
        QTest::newRow("main window") << "Tavrin" << true;
        // An empty title, as for another program in front, also counts as the timer not being in
        // front.
        QTest::newRow("another program") << "" << true;
        // Only the title "Impromptu", shared by both timer windows, stops the notification.
        QTest::newRow("the timer") << "Impromptu" << false;
    }
    void time_up_notifies_only_when_neither_window_is_in_front() {
        QFETCH(QString, in_front);
        QFETCH(bool, notified);
        Run run;
        run.foreground_title.set_title(in_front);
        run.run_out(1);
        run.ticks(3);
        QCOMPARE(run.notifier.sent.size(), notified ? 1 : 0);
        if (!notified) return;
        const Notification& sent = run.notifier.sent.first();
        QCOMPARE(sent.title, "Time Up");
        QCOMPARE(sent.message, "Event Time Up");
        QCOMPARE(sent.app_name, "Tavrin");
        QCOMPARE(sent.app_icon, "logo.ico");
        QCOMPARE(sent.ticker, "Tavrin Time Up");
        QVERIFY(!sent.timeout_s.has_value());
    }

    void closing_from_every_phase_ends_the_run_data() {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<bool>("close_box");
        for (const char* phase : {"setting", "counting", "paused", "time-up"}) {
            QTest::addRow("%s, Escape", phase) << QString(phase) << false;
            QTest::addRow("%s, close box", phase) << QString(phase) << true;
        }
    }
    void closing_from_every_phase_ends_the_run() {
        QFETCH(QString, phase);
        QFETCH(bool, close_box);
        Run run;
        run.keys(Qt::Key_Up, 2);
        if (phase != "setting") run.keys(Qt::Key_Space);
        if (phase == "paused") run.keys(Qt::Key_Space);
        // 120 ticks reach +00:00 and one more +00:01, well inside the time-up phase.
        if (phase == "time-up") run.ticks(2 * 60 + 1);

        if (close_box)
            run.one->close();
        else
            run.keys(Qt::Key_Escape);
        QVERIFY(!run.ticking());
        QVERIFY(!run.one->isVisible());
        QVERIFY(!run.two->isVisible());
        // A second close request before the windows go changes nothing.
        run.keys(Qt::Key_Escape);
        run.one->close();
        // The main window hears "active" once: impromptu_destroy returns early once the run is
        // closed.
        QCOMPARE(run.main_window.button_states, QStringList{"active"});

        // The timer and both windows are deleted only when the posted deferred deletions run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(run.timer.isNull());
        QVERIFY(run.one.isNull());
        QVERIFY(run.two.isNull());
    }

    void the_root_window_going_first_takes_both_windows_without_closing() {
        Run run;
        run.keys(Qt::Key_Up);
        run.keys(Qt::Key_Space);
        // Deleting the display window first leaves ImpromptuScreenTwo's QPointer null, so its
        // destructor deletes nothing twice.
        delete run.two.data();  // the program's window registry deletes the newest first
        delete run.one.data();
        QVERIFY(run.timer.isNull());
        // Deletion without a close never runs impromptu_destroy, so no button state reaches the
        // main window.
        QVERIFY(run.main_window.button_states.isEmpty());
    }

    void a_constructor_that_fails_leaves_no_window() {
        QTemporaryDir empty;  // no "logo.ico"
        const QString program = QDir::currentPath();
        // Without "logo.ico" in the working folder the constructor throws std::runtime_error.
        QDir::setCurrent(empty.path());
        FakeMainWindowLink main_window;
        const qsizetype windows = QApplication::topLevelWidgets().size();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 new ImpromptuScreenOne(run_settings({}, "Count Down"), &main_window));
        // The program folder comes back before the checks, so a failure cannot leave later tests
        // in the empty folder.
        QDir::setCurrent(program);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Once deferred deletions run, no window the failed constructor made remains.
        QCOMPARE(QApplication::topLevelWidgets().size(), windows);
        QVERIFY(main_window.button_states.isEmpty());
    }
};

QTEST_MAIN(ImpromptuTimerTest)
#include "test_impromptu_timer.moc"
