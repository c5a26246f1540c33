#include "quickclock/impromptu_screen_one.h"

#include <QLabel>
#include <QLayout>

#include "platform/clock_text.h"
#include "platform/foreground_title.h"
#include "platform/main_window_link.h"
#include "platform/notifier.h"
#include "platform/program_windows.h"
#include "platform/sound_player.h"
#include "platform/timer_display.h"
#include "platform/timer_label.h"
#include "platform/timer_window.h"

namespace {

// The title of both windows, by which the timer knows it is in front.
const QString impromptu_title = QStringLiteral("Impromptu");

void colour(QLabel* one, QLabel* two, const QString& background, const QString& foreground) {
    platform::set_label_colours(one, background, foreground);
    platform::set_label_colours(two, background, foreground);
}

QFont clock_font() {
    QFont font("Arial");
    font.setBold(true);
    return font;
}

}  // namespace

ImpromptuScreenOne::ImpromptuScreenOne(int screen_width, int screen_height, const QString& selected_theme_arg,
                                       const QString& selected_font, const QString& /*selected_mode*/,
                                       const QString& time_up_text_arg, const QString& timer_foreground_arg,
                                       const QString& flash_time_up_arg, const QString& time_up_sign_arg,
                                       const QString& enable_sound_arg, int sound_begins_int_arg,
                                       const QString& extend_screen_arg, MainWindowLink* tavrinwindow_arg)
    : tavrinwindow(tavrinwindow_arg),
      flash_time_up(flash_time_up_arg),
      time_up_sign(time_up_sign_arg),
      enable_sound(enable_sound_arg),
      sound_begins_int(sound_begins_int_arg),
      extend_screen(extend_screen_arg),
      timer_foreground(timer_foreground_arg),
      selected_theme(selected_theme_arg),
      time_up_text(time_up_text_arg),
      title_label_font(QFont(selected_font)),
      time_label_font(clock_font()) {
    // Until the object belongs to its control window, a failure deletes the
    // window here; the display window goes with `screentwo`.
    auto window = std::make_unique<platform::TimerWindow>();
    impromptu_one = window.get();
    impromptu_one->setObjectName("impromptu_one");
    impromptu_one->setWindowTitle(impromptu_title);
    impromptu_one->setWindowIcon(platform::program_icon());
    impromptu_one->bind(Qt::Key_Escape, [this] { impromptu_destroy(); });

    title_label = platform::make_timer_label(impromptu_one, "title_label");
    event_title.bind(title_label);
    title_label_font.bind(title_label);
    time_label = platform::make_timer_label(impromptu_one, "time_label");
    time_str.bind(time_label);
    time_label_font.bind(time_label);
    quickclock::pack_clock_labels(impromptu_one, title_label, time_label);

    impromptu_one->setGeometry(0, 0, screen_width, screen_height);
    impromptu_one->showMaximized();
    // Pending layout only: no input is handled before the constructor returns.
    impromptu_one->layout()->activate();
    time_font_size = platform::clock_font_size(time_label->width());
    impromptu_one->close_handler = [this] { impromptu_destroy(); };

    screentwo =
        std::make_unique<ImpromptuScreenTwo>(screen_width, screen_height, selected_theme, title_label_font,
                                             time_label_font, event_title, time_str);
    if (extend_screen != "disable") screentwo->impromptu_two->show();

    pre_count();

    window.release();
    setParent(impromptu_one);
    platform::register_program_window(impromptu_one);
}

ImpromptuScreenOne::~ImpromptuScreenOne() = default;

void ImpromptuScreenOne::pre_count() {
    impromptu_exists = true;
    pause_value = false;
    end_loop();
    event_time = 0;
    show_minutes();
    title_label->setVisible(false);
    screentwo->title_label->setVisible(false);
    time_label_font.set_point_size(time_font_size);
    colour(time_label, screentwo->time_label, selected_theme, timer_foreground);

    delete_bind = impromptu_one->bind(Qt::Key_Delete, [this] { pre_count(); });
    backspace_bind = impromptu_one->bind(Qt::Key_Backspace, [this] { pre_count(); });
    up_bind = impromptu_one->bind(Qt::Key_Up, [this] { increment(); });
    down_bind = impromptu_one->bind(Qt::Key_Down, [this] { decrement(); });
    // Space acts once per press: a held key does not start and then pause.
    space_bind_for_start = impromptu_one->bind(
        Qt::Key_Space, [this] { next_event(); }, false);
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
    impromptu_one->unbind_all();
    // Never deleted inside their own handler: hidden now, deleted by the
    // event loop; this object goes with its control window.
    impromptu_one->hide();
    screentwo->impromptu_two->hide();
    screentwo->impromptu_two->deleteLater();
    impromptu_one->deleteLater();
    impromptu_exists = false;
    tavrinwindow->run_button_state("active");
    platform::bring_to_front(tavrinwindow->root_window());
}

void ImpromptuScreenOne::arm(Ticker& ticker, void (ImpromptuScreenOne::*tick)()) {
    ticker.arm([this, tick] { platform::run_handler([this, tick] { (this->*tick)(); }); });
}

void ImpromptuScreenOne::count_down() {
    if (pause_value) return;
    if (event_time_in_secs <= 0) {
        impromptu_one->unbind(Qt::Key_Space, space_bind_for_pause);
        pre_time_up_config();
        time_up();
        return;
    }
    if (enable_sound != "None" && event_time_in_secs <= sound_begins_int) play_sound();
    event_time_formatted = clock_text(event_time_in_secs);
    time_str.set(event_time_formatted);
    --event_time_in_secs;
    arm(count_run, &ImpromptuScreenOne::count_down);
}

void ImpromptuScreenOne::play_sound() {
    if (const auto file = sound_file_for(enable_sound)) SoundPlayer::instance().play(*file);
}

void ImpromptuScreenOne::pre_time_up_config() {
    if (ForegroundTitle::instance().title() != impromptu_title)
        Notifier::instance().notify(
            {"Time Up", "Event Time Up", "Tavrin", "logo.ico", "Tavrin Time Up", std::nullopt});

    title_label->setVisible(true);
    screentwo->title_label->setVisible(true);
    impromptu_one->layout()->activate();
    title_label_font.set_point_size(static_cast<int>(title_label->width() / 20.0));
    time_label_font.set_point_size(time_font_size - 15);

    time_label_fg = "white";
    colour(title_label, screentwo->title_label, "red", time_label_fg);
    colour(time_label, screentwo->time_label, "black", "red");
    event_title.set(time_up_text);
}

void ImpromptuScreenOne::time_up() {
    if (flash_time_up == "Yes") {
        time_label_fg = time_label_fg == "white" ? "red" : "white";
        colour(title_label, screentwo->title_label, "red", time_label_fg);
    }
    const QString sign = time_up_sign == "None" ? QString() : time_up_sign;
    time_str.set(sign + clock_text(time_up_t));
    arm(time_up_run, &ImpromptuScreenOne::time_up);
    ++time_up_t;
}
