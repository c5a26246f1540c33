// TimerScreenOne, the schedule timer: one object per run of a schedule. It
// owns the control window "Timer" (the event's title, clock and next line with
// the button bar and keys) and the display window for the extended screen, and
// runs the schedule event by event, leaving an analysis record for each event.
//
// The object lives as long as its control window: it is a child of that
// window, made by "Run Schedule" and ended by its own close (timer_destroy), or
// with the program's root window, which takes both timer windows with it.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <memory>

#include "stageclock/event_list_row.h"
#include "timerkit/run_settings.h"
#include "timerkit/shared_font.h"
#include "timerkit/shared_text.h"
#include "timerkit/ticker.h"
#include "timerkit/timer_window.h"

class MainWindowLink;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;
class TavrinDb;
class TimerScreenTwo;

class TimerScreenOne : public QObject {
  public:
    // Opens the control window and the display window (hidden when the run's
    // `extend_screen` is "disable") and starts the event at the position of
    // `selected_row` in `event_rows`. `store` and `main_window` are shared
    // with the main window and must outlive the timer. Create it with `new`:
    // a constructor that fails deletes what it built.
    TimerScreenOne(const EventListRow& selected_row, const QList<EventListRow>& event_rows,
                   const RunSettings& settings, TavrinDb* store, MainWindowLink* main_window);
    ~TimerScreenOne() override;

    // ---- moving between events (moving.cpp) ----
    void next_event(int incr_decr);
    void set_up_count();

    // ---- counting, pausing, cancelling, sound (counting.cpp) ----
    void count_down();
    void count_up();
    void pause_event();
    void end_loop();
    void play_sound();

    // ---- the time-up phase (time_up.cpp) ----
    void set_up_time_up();
    void time_up();

    // ---- added and subtracted minutes (adjust_time.cpp) ----
    void add_time();
    void pre_subtract_time();
    void subtract_time();

    // ---- closing and the analysis record (closing.cpp) ----
    void timer_analysis();
    void timer_destroy();

    // The run's values, as handed over.
    EventListRow start_event;
    QList<EventListRow> schedule;
    const RunSettings run;
    TavrinDb* tavrindb = nullptr;
    MainWindowLink* tavrinwindow = nullptr;

    // Position and counters; times in whole seconds.
    qint64 index = -1;
    qint64 schedule_length = 0;
    const int increment = 1;
    const int decrement = -1;
    qint64 next_index = 0;
    EventListRow select_next_event;
    qint64 event_time = 0;
    qint64 time_given = 0;
    qint64 time_used = 0;
    qint64 count_up_time = 0;
    qint64 time_up_t = 0;
    QString event_time_formatted;
    bool pause_value = false;
    bool timer_exists = true;  // false once this timer has closed
    bool in_time_up = false;   // the time-up phase of the event on screen
    QString time_label_fg;
    int add_option = 0;
    int subract_option = 0;  // the name is kept as it is
    QList<int> subtract_time_options;

    // The texts and fonts that the labels of both windows share, new for every run.
    SharedText event_title;
    SharedText next_title;
    SharedText time_str;
    SharedFont title_label_font;
    SharedFont time_label_font;
    SharedFont next_label_font;
    int title_font_size = 0;
    int time_font_size = 0;
    int next_font_size = 0;

    // The pending one-shot ticks, one per kind.
    Ticker count_down_run;
    Ticker count_up_run;
    Ticker time_up_run;

    // The control window and its widgets, and the ids of its key bindings.
    timerkit::TimerWindow* timer_one = nullptr;
    int next_event_bind = 0;
    int previous_event_bind = 0;
    int pause_event_bind = 0;
    QLabel* title_label = nullptr;
    QLabel* time_label = nullptr;
    QLabel* next_label = nullptr;
    QPushButton* pause_button = nullptr;
    QPushButton* previous_button = nullptr;
    QPushButton* next_button = nullptr;
    QToolButton* add_button = nullptr;
    QToolButton* subtract_button = nullptr;
    QPushButton* close_button = nullptr;
    std::unique_ptr<TimerScreenTwo> screentwo;

  private:
    void build_button_bar(QWidget* bar);
    // Lays both windows out for the counting or the time-up phase.
    void lay_out_lines(bool time_up_phase);
};
