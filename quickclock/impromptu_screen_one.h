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

    // Setting, starting, pausing, resetting and closing.
    void pre_count();
    void increment();
    void decrement();
    void next_event();
    void event_pause();
    void end_loop();
    void impromptu_destroy();

    // The ticks, the sound and the time-up phase.
    void count_down();
    void play_sound();
    void pre_time_up_config();
    void time_up();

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

  private:
    void show_minutes();
    void arm(Ticker& ticker, void (ImpromptuScreenOne::*tick)());
};
