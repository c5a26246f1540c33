// The steps both timers take alike.
#include "timerkit/timer_steps.h"

#include <QLabel>
#include <QLayout>

#include "platform/foreground_title.h"
#include "platform/notifier.h"
#include "platform/sound_player.h"
#include "timerkit/clock_text.h"
#include "timerkit/main_window_link.h"
#include "timerkit/program_windows.h"
#include "timerkit/settings_table.h"
#include "timerkit/timer_display.h"
#include "timerkit/timer_label.h"

namespace timerkit {

QFont clock_font() {
    QFont font("Arial");
    font.setBold(true);
    return font;
}

// The tick is moved into the lambda. Each firing goes through run_handler, so an exception ends
// only that tick and the ticker stays armed.
void arm_tick(Ticker& ticker, std::function<void()> tick) {
    ticker.arm([tick = std::move(tick)] { run_handler(tick); });
}

void play_sound(const QString& enable_sound) {
    // Only the fixed table names a file; any other setting plays nothing.
    if (const auto file = sound_file_for(enable_sound)) SoundPlayer::instance().play(*file);
}

void sound_of_last_seconds(const RunSettings& run, qint64 seconds_left) {
    // This plays on every call inside the window, not once: with sound_begins_int 10, calls at 10,
    // 9 … 0 (and below) each play, while 11 does not.
    if (run.enable_sound != setting::none && seconds_left <= run.sound_begins_int)
        play_sound(run.enable_sound);
}

void notify_time_up(const QString& own_title, const QString& message, std::optional<int> timeout_s) {
    // Only the foreground window's title is compared. A different window that shares `own_title`
    // also suppresses the notification.
    if (ForegroundTitle::instance().title() != own_title)
        Notifier::instance().notify({"Time Up", message, "Tavrin", "logo.ico", "Tavrin Time Up", timeout_s});
}

void colour_time_up(QLabel* title_label, QLabel* time_label, const QString& time_label_fg) {
    // The title line takes the current flash colour as its text, so flash_step's changes show
    // there.
    timerkit::set_label_colours(title_label, "red", time_label_fg);
    timerkit::set_label_colours(time_label, "black", "red");
}

bool flash_step(const RunSettings& run, QString& time_label_fg) {
    if (run.flash_time_up != setting::yes) return false;
    // Any value but "white" becomes "white", so a start of "red" or an empty text joins the
    // white–red cycle.
    time_label_fg = time_label_fg == "white" ? "red" : "white";
    return true;
}

QString overrun_text(const RunSettings& run, qint64 time_up_t) {
    // The sign is prepended without a separator, so it must carry its own spacing.
    const QString sign = run.time_up_sign == setting::none ? QString() : run.time_up_sign;
    return sign + clock_text(time_up_t);
}

std::unique_ptr<timerkit::TimerWindow> make_control_window(const char* object_name, const QString& title) {
    // program_icon can throw, and loading it before the allocation leaves nothing to clean up.
    const QIcon icon = timerkit::program_icon();  // before any window is made
    auto window = std::make_unique<timerkit::TimerWindow>();
    window->setObjectName(QString::fromLatin1(object_name));
    window->setWindowTitle(title);
    window->setWindowIcon(icon);
    return window;
}

timerkit::TimerWindow* adopt_control_window(QObject* timer, std::unique_ptr<timerkit::TimerWindow> window) {
    // From here the window is no longer owned by a smart pointer; close_run's deleteLater ends it,
    // taking `timer` as its child.
    timerkit::TimerWindow* control = window.release();
    timer->setParent(control);
    timerkit::register_program_window(control);
    return control;
}

std::unique_ptr<QWidget> make_display_window(const char* object_name, const QString& title) {
    const QIcon icon = timerkit::program_icon();  // before any window is made
    auto window = std::make_unique<QWidget>(nullptr, Qt::Window);
    window->setObjectName(QString::fromLatin1(object_name));
    window->setWindowTitle(title);
    window->setWindowIcon(icon);
    return window;
}

QWidget* adopt_display_window(std::unique_ptr<QWidget> window, int screen_width, int screen_height) {
    // The window is placed while still owned, so a throw here still deletes it. Activating the
    // layout sizes the labels now rather than at the first show.
    timerkit::place_display_window(window.get(), screen_width, screen_height);
    window->layout()->activate();
    QWidget* display = window.release();
    timerkit::register_program_window(display);
    return display;
}

void close_run(timerkit::TimerWindow* control, QWidget* display, MainWindowLink* tavrinwindow) {
    // Bindings go first, so no key handler can run on a window that is being torn down.
    control->unbind_all();
    control->hide();
    if (display) display->hide();
    // Deletion is deferred because close_run may be called from a handler of these very windows.
    // `display` may be null.
    if (display) display->deleteLater();
    control->deleteLater();
    tavrinwindow->run_button_state("active");
    timerkit::bring_to_front(tavrinwindow->root_window());
}

}  // namespace timerkit
