// What both timers do alike: the bold clock font, the guarded arm of a tick,
// the sound of an event's last seconds, the time-up notification and colours,
// the flashing and overrun of the time-up phase, the making of a control and a
// display window that a failed constructor leaves behind nowhere, and the
// closing of a run's two windows.
#pragma once

#include <QFont>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>

#include "timerkit/run_settings.h"
#include "timerkit/ticker.h"
#include "timerkit/timer_window.h"

class MainWindowLink;
class QLabel;
class QObject;
class QWidget;

namespace timerkit {

// The clock's font: bold Arial, its size set by the timer.
QFont clock_font();

// Arms `tick` on `ticker` to run as a handler: a failure ends that tick and
// nothing else.
void arm_tick(Ticker& ticker, std::function<void()> tick);

// Plays the run's sound once when one is chosen; "None" and any unknown text
// play nothing.
void play_sound(const QString& enable_sound);

// The sound window: plays the run's sound when `seconds_left` lies within the
// last `sound_begins_int` seconds.
void sound_of_last_seconds(const RunSettings& run, qint64 seconds_left);

// Sends the time-up notification, unless the foreground window is titled
// `own_title` (the timer itself is in front).
void notify_time_up(const QString& own_title, const QString& message, std::optional<int> timeout_s);

// The time-up look of one window's title line and clock.
void colour_time_up(QLabel* title_label, QLabel* time_label, const QString& time_label_fg);

// One tick of the time-up phase: with flashing on, `time_label_fg` turns from
// "white" to "red" or back and the title lines take it (true); false otherwise.
bool flash_step(const RunSettings& run, QString& time_label_fg);

// The overrun as the clock shows it: the time-up sign ("None" shows none), then
// the clock text of `time_up_t`.
QString overrun_text(const RunSettings& run, qint64 time_up_t);

// A timer's control window, not yet shown: named, titled and with the program
// icon, which is loaded first (a missing icon throws before any window is
// made). Until adopt_control_window, a failed constructor deletes it.
std::unique_ptr<timerkit::TimerWindow> make_control_window(const char* object_name, const QString& title);

// Hands `window` over at the end of a timer's constructor: `timer` becomes its
// child and goes with it, and the window goes with the root window.
timerkit::TimerWindow* adopt_control_window(QObject* timer, std::unique_ptr<timerkit::TimerWindow> window);

// A timer's display window, not yet placed or shown: named, titled and with
// the program icon, which is loaded first. Until adopt_display_window, a
// failed constructor deletes it.
std::unique_ptr<QWidget> make_display_window(const char* object_name, const QString& title);

// Hands `window`, its labels built, over at the end of a display window's
// constructor: it becomes the display window of the extended screen (see
// place_display_window) and goes with the root window.
QWidget* adopt_display_window(std::unique_ptr<QWidget> window, int screen_width, int screen_height);

// Closes a run: the control window acts on no key any more, both windows are
// hidden now and deleted by the event loop (never inside their own handler),
// the run buttons become usable and the main window comes to the front.
void close_run(timerkit::TimerWindow* control, QWidget* display, MainWindowLink* tavrinwindow);

}  // namespace timerkit
