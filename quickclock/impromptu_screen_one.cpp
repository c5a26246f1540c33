// The impromptu timer's control window: setting the minutes, the countdown,
// pause, reset, the time-up phase and close.
#include "quickclock/impromptu_screen_one.h"

#include <QLabel>
#include <QLayout>
#include <algorithm>

#include "timerkit/clock_text.h"
#include "timerkit/settings_table.h"
#include "timerkit/timer_display.h"
#include "timerkit/timer_label.h"
#include "timerkit/timer_steps.h"
#include "timerkit/timer_window.h"

namespace {

// The title of both windows, by which the timer knows it is in front.
const QString impromptu_title = QStringLiteral("Impromptu");

void colour(QLabel* one, QLabel* two, const QString& background, const QString& foreground) {
    timerkit::set_label_colours(one, background, foreground);
    timerkit::set_label_colours(two, background, foreground);
}

}  // namespace

ImpromptuScreenOne::ImpromptuScreenOne(const RunSettings& settings, MainWindowLink* main_window)
    : tavrinwindow(main_window),
      run(settings),
      title_label_font(QFont(settings.selected_font)),
      time_label_font(timerkit::clock_font()) {
    // Until the object belongs to its control window, a failure deletes the
    // window here; the display window goes with `screentwo`.
    std::unique_ptr<timerkit::TimerWindow> window =
        timerkit::make_control_window("impromptu_one", impromptu_title);
    impromptu_one = window.get();
    impromptu_one->bind(Qt::Key_Escape, [this] { impromptu_destroy(); });

    title_label = timerkit::make_timer_label(impromptu_one, "title_label");
    event_title.bind(title_label);
    title_label_font.bind(title_label);
    time_label = timerkit::make_timer_label(impromptu_one, "time_label");
    time_str.bind(time_label);
    time_label_font.bind(time_label);
    quickclock::pack_clock_labels(impromptu_one, title_label, time_label);
    impromptu_one->describe_by({title_label, time_label});

    impromptu_one->setGeometry(0, 0, run.screen_width, run.screen_height);
    impromptu_one->showMaximized();
    // Pending layout only: no input is handled before the constructor returns.
    impromptu_one->layout()->activate();
    time_font_size = timerkit::clock_font_size(time_label->width());
    impromptu_one->close_handler = [this] { impromptu_destroy(); };

    screentwo =
        std::make_unique<ImpromptuScreenTwo>(run.screen_width, run.screen_height, run.selected_theme,
                                             title_label_font, time_label_font, event_title, time_str);
    if (run.extend_screen != setting::disable) screentwo->impromptu_two()->show();
    // The control window holds the keyboard focus as it comes to the front,
    // so that a screen reader is told of it.
    impromptu_one->setFocus();
    impromptu_one->activateWindow();

    pre_count();

    timerkit::adopt_control_window(this, std::move(window));
}

ImpromptuScreenOne::~ImpromptuScreenOne() = default;

void ImpromptuScreenOne::pre_count() {
    impromptu_exists = true;
    pause_value = false;
    end_loop();
    event_time = 0;
    show_minutes();
    title_label->setVisible(false);
    screentwo->title_label()->setVisible(false);
    time_label_font.set_point_size(time_font_size);
    colour(time_label, screentwo->time_label(), run.selected_theme, run.timer_foreground);

    delete_bind = impromptu_one->bind(Qt::Key_Delete, [this] { pre_count(); });
    backspace_bind = impromptu_one->bind(Qt::Key_Backspace, [this] { pre_count(); });
    up_bind = impromptu_one->bind(Qt::Key_Up, [this] { increment(); });
    down_bind = impromptu_one->bind(Qt::Key_Down, [this] { decrement(); });
    // Space acts once per press: a held key does not start and then pause.
    space_bind_for_start = impromptu_one->bind(
        Qt::Key_Space, [this] { next_event(); }, false);
    impromptu_one->tell_description();
}

void ImpromptuScreenOne::increment() {
    ++event_time;
    show_minutes();
}

void ImpromptuScreenOne::decrement() {
    if (event_time < 1) return;
    --event_time;
    show_minutes();
}

void ImpromptuScreenOne::show_minutes() {
    event_time_in_secs = event_time * 60;
    event_time_formatted = clock_text(event_time_in_secs);
    time_str.set(event_time_formatted);
}

void ImpromptuScreenOne::next_event() {
    pause_value = false;
    if (event_time < 1) return;
    impromptu_one->unbind(Qt::Key_Space, space_bind_for_start);
    impromptu_one->unbind(Qt::Key_Up, up_bind);
    impromptu_one->unbind(Qt::Key_Down, down_bind);
    space_bind_for_pause = impromptu_one->bind(
        Qt::Key_Space, [this] { event_pause(); }, false);
    count_down();
}

void ImpromptuScreenOne::event_pause() {
    if (!pause_value) {
        // The pending tick finds the pause and arms no other.
        pause_value = true;
        return;
    }
    pause_value = false;
    // A tick still pending from before the pause goes: one chain of ticks
    // runs however quickly the operator resumes, also when the resumed tick
    // starts the time-up phase and arms no count tick of its own.
    count_run.cancel();
    count_down();
}

void ImpromptuScreenOne::end_loop() {
    if (!impromptu_exists) return;
    time_up_run.cancel();
    count_run.cancel();
    time_up_t = 0;
}

void ImpromptuScreenOne::impromptu_destroy() {
    if (!impromptu_exists) return;  // closed already, waiting to be deleted
    end_loop();
    // This object goes with its control window.
    impromptu_exists = false;
    timerkit::close_run(impromptu_one, screentwo->impromptu_two(), tavrinwindow);
}

void ImpromptuScreenOne::count_down() {
    if (pause_value) return;
    // Seconds that went by without a tick (the program was held up) are
    // counted as the ticks would have, silently: the clock's seconds, then
    // the overrun, which this tick's time-up phase then shows.
    if (const qint64 unseen = count_run.skipped(); unseen > 0) {
        const qint64 counting = std::clamp<qint64>(event_time_in_secs, 0, unseen);
        event_time_in_secs -= counting;
        time_up_t += unseen - counting;
    }
    if (event_time_in_secs <= 0) {
        impromptu_one->unbind(Qt::Key_Space, space_bind_for_pause);
        pre_time_up_config();
        time_up();
        impromptu_one->tell_description();
        return;
    }
    timerkit::sound_of_last_seconds(run, event_time_in_secs);
    event_time_formatted = clock_text(event_time_in_secs);
    time_str.set(event_time_formatted);
    --event_time_in_secs;
    timerkit::arm_tick(count_run, [this] { count_down(); });
}

void ImpromptuScreenOne::pre_time_up_config() {
    timerkit::notify_time_up(impromptu_title, "Event Time Up", std::nullopt);

    title_label->setVisible(true);
    screentwo->title_label()->setVisible(true);
    impromptu_one->layout()->activate();
    title_label_font.set_point_size(timerkit::line_font_size(title_label->width()));
    time_label_font.set_point_size(time_font_size - 15);

    time_label_fg = "white";
    timerkit::colour_time_up(title_label, time_label, time_label_fg);
    timerkit::colour_time_up(screentwo->title_label(), screentwo->time_label(), time_label_fg);
    event_title.set(run.time_up_text);
}

void ImpromptuScreenOne::time_up() {
    time_up_t += time_up_run.skipped();
    if (timerkit::flash_step(run, time_label_fg))
        colour(title_label, screentwo->title_label(), "red", time_label_fg);
    time_str.set(timerkit::overrun_text(run, time_up_t));
    timerkit::arm_tick(time_up_run, [this] { time_up(); });
    ++time_up_t;
}
