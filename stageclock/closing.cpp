// Leaving an event (its analysis record) and closing the timer.
#include <QWidget>

#include "stageclock/timer_screen_one.h"
#include "stageclock/timer_screen_two.h"
#include "tavrin_db/tavrin_db.h"
#include "timerkit/settings_table.h"
#include "timerkit/timer_steps.h"

void TimerScreenOne::timer_analysis() {
    const qint64 counted = run.selected_mode == setting::count_down ? time_used : count_up_time;
    const qint64 extra_time = time_up_t;
    // The overrun always starts again from 0, also when the record cannot be
    // written: a move or a close goes on whatever the store does.
    time_up_t = 0;
    if (counted <= 10) return;
    const qint64 used = counted + extra_time;
    // Stored now when the store takes it without waiting for a lock, else kept
    // by the store and stored as soon as it allows; the main window tells the
    // operator once the timer has closed. The timer never waits on the store.
    tavrindb->add_analysis_soon(run.date, start_event.event_title, time_given, used, extra_time);
}

void TimerScreenOne::timer_destroy() {
    if (!timer_exists) return;
    count_due_seconds();  // the event on screen has run until now
    end_loop();
    timer_analysis();
    timer_exists = false;
    timerkit::close_run(timer_one, screentwo->timer_two(), tavrinwindow);
}
