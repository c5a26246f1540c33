// ImpromptuScreenOne, the impromptu timer: a one-off countdown whose whole
// minutes are set with the Up and Down keys of its maximised control window,
// with a display window for the extended screen and a time-up phase that
// counts the overrun.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "quickclock/impromptu_screen_two.h"
#include "timerkit/run_settings.h"
#include "timerkit/shared_font.h"
#include "timerkit/shared_text.h"
#include "timerkit/ticker.h"

class MainWindowLink;
class QLabel;
namespace timerkit {
class TimerWindow;
}

// One object per run. Create it with `new`: it belongs to its control window
// and ends with impromptu_destroy, or with the root window, which deletes
// both of its windows. A constructor that fails deletes what it built.
class ImpromptuScreenOne : public QObject {
  public:
    // The run's timer display, mode and date are not read: the impromptu
    // timer always counts down and leaves no analysis record.
    ImpromptuScreenOne(const RunSettings& settings, MainWindowLink* main_window);
    ~ImpromptuScreenOne() override;

    // The operator's commands: the keys and the close box.
    void pre_count();    // Delete, Backspace: back to setting, at zero
    void increment();    // Up
    void decrement();    // Down
    void next_event();   // Space while setting: starts the countdown
    void event_pause();  // Space while counting
    void end_loop();     // cancels every pending tick
    void impromptu_destroy();

    // Read-outs: what the run shows and where it stands.
    bool get_impromptu_exists() const { return impromptu_exists; }
    MainWindowLink* get_tavrinwindow() const { return tavrinwindow; }
    const RunSettings& get_run() const { return run; }
    bool get_pause_value() const { return pause_value; }
    qint64 get_event_time() const { return event_time; }
    qint64 get_event_time_in_secs() const { return event_time_in_secs; }
    qint64 get_time_up_t() const { return time_up_t; }
    const SharedText& get_time_str() const { return time_str; }
    const SharedFont& get_title_label_font() const { return title_label_font; }
    const SharedFont& get_time_label_font() const { return time_label_font; }
    int get_time_font_size() const { return time_font_size; }
    // The pending ticks; a test runs them through the tick seam.
    Ticker& get_count_run() { return count_run; }
    Ticker& get_time_up_run() { return time_up_run; }
    // The two windows and the control window's labels, as the operator meets them.
    timerkit::TimerWindow* get_impromptu_one() const { return impromptu_one; }
    ImpromptuScreenTwo* get_screentwo() const { return screentwo.get(); }
    const QLabel* get_title_label() const { return title_label; }
    const QLabel* get_time_label() const { return time_label; }

  private:
    // The ticks and the time-up phase.
    void count_down();
    void pre_time_up_config();
    void time_up();
    void show_minutes();

    // True from the setting phase on until the timer is closed.
    bool impromptu_exists = false;

    // The pending one-second ticks: at most one of each kind, and never both.
    Ticker count_run;
    Ticker time_up_run;
    qint64 time_up_t = 0;  // seconds of overrun

    MainWindowLink* tavrinwindow;
    const RunSettings run;

    // The texts and fonts the labels of both windows share.
    SharedText event_title;
    SharedText time_str;
    SharedFont title_label_font;
    SharedFont time_label_font;

    timerkit::TimerWindow* impromptu_one = nullptr;
    QLabel* title_label = nullptr;
    QLabel* time_label = nullptr;
    int time_font_size = 250;
    std::unique_ptr<ImpromptuScreenTwo> screentwo;

    bool pause_value = false;
    qint64 event_time = 0;          // whole minutes set
    qint64 event_time_in_secs = 0;  // minutes x 60 while setting, seconds left while counting
    QString event_time_formatted;
    int delete_bind = 0;
    int backspace_bind = 0;
    int up_bind = 0;
    int down_bind = 0;
    int space_bind_for_start = 0;
    int space_bind_for_pause = 0;
    QString time_label_fg;  // "white" or "red": the title lines' text colour at time up
};
