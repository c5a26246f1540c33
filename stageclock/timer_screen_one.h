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

    // ---- the operator's commands: the keys, the buttons and the close box ----
    void next_event(int incr_decr);  // moving.cpp: `increment` or `decrement`
    void pause_event();              // counting.cpp
    void end_loop();                 // counting.cpp: cancels every pending tick
    void timer_destroy();            // closing.cpp

    // ---- read-outs: what the run shows and where it stands ----
    const EventListRow& get_start_event() const { return start_event; }
    const QList<EventListRow>& get_schedule() const { return schedule; }
    const RunSettings& get_run() const { return run; }
    TavrinDb* get_tavrindb() const { return tavrindb; }
    MainWindowLink* get_tavrinwindow() const { return tavrinwindow; }
    qint64 get_index() const { return index; }
    qint64 get_event_time() const { return event_time; }
    qint64 get_time_given() const { return time_given; }
    qint64 get_time_used() const { return time_used; }
    qint64 get_count_up_time() const { return count_up_time; }
    qint64 get_time_up_t() const { return time_up_t; }
    bool get_pause_value() const { return pause_value; }
    bool get_timer_exists() const { return timer_exists; }
    bool get_in_time_up() const { return in_time_up; }
    const QList<int>& get_subtract_time_options() const { return subtract_time_options; }
    // The minutes the subtract menu offers, from the top, with `event_time` seconds left.
    static QList<int> subtract_offers(qint64 event_time);
    const SharedText& get_time_str() const { return time_str; }
    const SharedFont& get_title_label_font() const { return title_label_font; }
    const SharedFont& get_time_label_font() const { return time_label_font; }
    const SharedFont& get_next_label_font() const { return next_label_font; }
    int get_title_font_size() const { return title_font_size; }
    int get_time_font_size() const { return time_font_size; }
    int get_next_font_size() const { return next_font_size; }
    // The pending one-shot ticks; a test runs them through the tick seam.
    Ticker& get_count_down_run() { return count_down_run; }
    Ticker& get_count_up_run() { return count_up_run; }
    Ticker& get_time_up_run() { return time_up_run; }
    // The two windows and the control window's widgets, as the operator meets them.
    timerkit::TimerWindow* get_timer_one() const { return timer_one; }
    TimerScreenTwo* get_screentwo() const { return screentwo.get(); }
    const QLabel* get_title_label() const { return title_label; }
    const QLabel* get_time_label() const { return time_label; }
    const QLabel* get_next_label() const { return next_label; }
    QPushButton* get_pause_button() const { return pause_button; }
    QPushButton* get_previous_button() const { return previous_button; }
    QPushButton* get_next_button() const { return next_button; }
    QToolButton* get_add_button() const { return add_button; }
    QToolButton* get_subtract_button() const { return subtract_button; }
    QPushButton* get_close_button() const { return close_button; }

  private:
    // ---- moving between events (moving.cpp) ----
    void set_up_count();

    // ---- counting (counting.cpp) ----
    void count_down();
    void count_up();
    // Counts `seconds` that went by without a tick of their own (the program
    // was held up), as the ticks would have: the clock's seconds, then the
    // overrun. They play no sound and show nothing; the tick that runs shows
    // the time that has really passed.
    void count_unseen_seconds(qint64 seconds);
    // Before a move or a close: counts the seconds of the pending tick that
    // are due and that the loop has not reached (none while paused).
    void count_due_seconds();

    // ---- the time-up phase (time_up.cpp) ----
    void set_up_time_up();
    void time_up();

    // ---- added and subtracted minutes (adjust_time.cpp) ----
    void add_time();
    void pre_subtract_time();
    void subtract_time();

    // ---- the analysis record (closing.cpp) ----
    void timer_analysis();

    void build_button_bar(QWidget* bar);
    // Lays both windows out for the counting or the time-up phase.
    void lay_out_lines(bool time_up_phase);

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
};
