// Moving between events: leaving the event on screen and setting up another.
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QToolButton>
#include <QWidget>
#include <tuple>

#include "stageclock/timer_screen_one.h"
#include "stageclock/timer_screen_two.h"
#include "timerkit/clock_text.h"
#include "timerkit/settings_table.h"
#include "timerkit/timer_label.h"
#include "timerkit/timer_window.h"

// Runs first for the event being left, so the seconds its pending ticks owed are counted before
// they are cancelled and before its record is written.
void TimerScreenOne::next_event(int incr_decr) {
    count_due_seconds();  // the event being left has run until now
    end_loop();
    pause_value = false;
    pause_button->setText("PAUSE");
    // The index can step outside 0 to schedule_length - 1. In that case the block below is skipped
    // and no tick is armed, but the record for the event left is still written.
    index += incr_decr;
    next_index = index + 1;
    pause_event_bind = timer_one->bind(
        Qt::Key_Space, [this] { pause_event(); }, false);
    pause_button->setEnabled(true);
    // Must come after count_due_seconds and before time_used, count_up_time and start_event are
    // reset, because it reads the counted time, time_given and the title of the event being left.
    timer_analysis();  // the event being left
    time_used = 0;

    if (index >= 0 && index <= schedule_length - 1) {
        set_up_count();
        start_event = schedule.at(index);
        event_title.set(start_event.event_title);
        // Minutes become seconds: a 10-minute row gives 600. That is also the time given until
        // minutes are added or taken.
        event_time = start_event.time * 60;
        time_given = event_time;
        event_time_formatted = clock_text(event_time);
        time_str.set(event_time_formatted);

        const auto forward = [this] { next_event(increment); };
        const auto back = [this] { next_event(decrement); };
        // The arrow keys and buttons follow the position: none for a one-event schedule, forward
        // only at the first event, back only at the last, and both in between.
        if (schedule_length == 1) {
            timer_one->unbind(Qt::Key_Left, previous_event_bind);
            timer_one->unbind(Qt::Key_Right, next_event_bind);
            next_button->setEnabled(false);
            previous_button->setEnabled(false);
        } else if (index == 0) {
            timer_one->unbind(Qt::Key_Left, previous_event_bind);
            previous_button->setEnabled(false);
            next_event_bind = timer_one->bind(Qt::Key_Right, forward);
            next_button->setEnabled(true);
        } else if (index == schedule_length - 1) {
            next_button->setEnabled(false);
            timer_one->unbind(Qt::Key_Right, next_event_bind);
            previous_button->setEnabled(true);
            previous_event_bind = timer_one->bind(Qt::Key_Left, back);
        } else {
            previous_event_bind = timer_one->bind(Qt::Key_Left, back);
            previous_button->setEnabled(true);
            next_event_bind = timer_one->bind(Qt::Key_Right, forward);
            next_button->setEnabled(true);
        }

        // A following row exists while the index is at most schedule_length - 2. For example,
        // index 1 of 3 names row 2.
        if (index <= schedule_length - 2) {
            select_next_event = schedule.at(next_index);
            next_title.set("NEXT: " + select_next_event.event_title);
        } else {
            next_title.set("NEXT: NONE");
        }

        if (run.selected_mode == setting::count_down) {
            // The first tick runs at once. It shows the full time and already takes one second
            // off, so a 1-minute event holds 59 seconds afterwards.
            count_down();
        } else {
            count_up_time = 0;
            count_up();
        }
    }
    timer_one->setFocus();
    // The event moved to by its title, also where the display hides the title
    // line, and its clock.
    QStringList told{event_title.text(), time_str.text()};
    // Drops empty texts so a hidden title leaves no leading separator; then only the clock, such
    // as "05:00", is told.
    told.removeAll(QString());
    timer_one->tell(told.join(QStringLiteral(", ")));
}

void TimerScreenOne::set_up_count() {
    // Leaves time-up, so add_time and subtract_time take effect again for the new event.
    in_time_up = false;
    lay_out_lines(false);
    time_label_font.set_point_size(time_font_size);
    for (auto [title, time, next] :
         {std::tuple{title_label, time_label, next_label},
          std::tuple{screentwo->title_label(), screentwo->time_label(), screentwo->next_label()}}) {
        timerkit::set_label_colours(title, run.timer_foreground, run.selected_theme);
        // On both screens, the time label takes the two colours in the opposite order to the title
        // and next labels.
        timerkit::set_label_colours(time, run.selected_theme, run.timer_foreground);
        timerkit::set_label_colours(next, run.timer_foreground, run.selected_theme);
    }
    add_button->setEnabled(true);
    subtract_button->setEnabled(true);
}
