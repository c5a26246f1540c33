// Leaving an event (its analysis record) and closing the timer.
#include <QWidget>
#include <QtDebug>
#include <exception>

#include "platform/main_window_link.h"
#include "platform/program_windows.h"
#include "platform/timer_window.h"
#include "stageclock/timer_screen_one.h"
#include "stageclock/timer_screen_two.h"
#include "tavrin_db/tavrin_db.h"

void TimerScreenOne::timer_analysis() {
    const qint64 counted = selected_mode == "Count Down" ? time_used : count_up_time;
    const qint64 extra_time = time_up_t;
    // The overrun always starts again from 0, also when the record cannot be
    // written: a move or a close goes on whatever the store does.
    time_up_t = 0;
    if (counted <= 10) return;
    const qint64 used = counted + extra_time;
    try {
        tavrindb->add_analysis(date, start_event.event_title, time_given, used, extra_time);
    } catch (const std::exception& failure) {
        qWarning("The analysis record of \"%s\" could not be stored: %s",
                 qUtf8Printable(start_event.event_title), failure.what());
    }
}

void TimerScreenOne::timer_destroy() {
    if (!timer_exists) return;
    end_loop();
    timer_analysis();
    // Both windows go once this handler has returned: never from inside it.
    QWidget* const timer_two = screentwo->timer_two;
    timer_one->hide();
    if (timer_two) timer_two->hide();
    timer_one->deleteLater();
    if (timer_two) timer_two->deleteLater();
    timer_exists = false;
    tavrinwindow->run_button_state("active");
    platform::bring_to_front(tavrinwindow->root_window());
}
