// The clock: the count-down and count-up ticks, pausing, cancelling the
// pending ticks, and the sound of an event's last seconds.
#include <QPushButton>
#include <QWidget>
#include <algorithm>

#include "stageclock/timer_screen_one.h"
#include "timerkit/clock_text.h"
#include "timerkit/settings_table.h"
#include "timerkit/timer_steps.h"
#include "timerkit/timer_window.h"

void TimerScreenOne::count_down() {
    if (pause_value || index < 0 || index > schedule_length - 1) return;
    count_unseen_seconds(count_down_run.skipped());
    if (event_time <= 0) {
        set_up_time_up();
        time_up();
        timer_one->tell_description();
        return;
    }
    timerkit::sound_of_last_seconds(run, event_time);
    event_time_formatted = clock_text(event_time);
    time_str.set(event_time_formatted);
    event_time -= 1;
    time_used += 1;
    timerkit::arm_tick(count_down_run, [this] { count_down(); });
}

void TimerScreenOne::count_up() {
    if (pause_value || index < 0 || index > schedule_length - 1) return;
    count_unseen_seconds(count_up_run.skipped());
    if (count_up_time >= event_time) {
        set_up_time_up();
        time_up();
        timer_one->tell_description();
        return;
    }
    timerkit::sound_of_last_seconds(run, event_time - count_up_time);
    event_time_formatted = clock_text(count_up_time);
    time_str.set(event_time_formatted);
    count_up_time += 1;
    timerkit::arm_tick(count_up_run, [this] { count_up(); });
}

void TimerScreenOne::count_unseen_seconds(qint64 seconds) {
    if (seconds <= 0) return;
    if (!in_time_up) {
        // The seconds the clock still had to run, then the overrun: the tick
        // that runs now enters the time-up phase itself, once.
        qint64& counted = run.selected_mode == setting::count_down ? time_used : count_up_time;
        const qint64 left =
            run.selected_mode == setting::count_down ? event_time : event_time - count_up_time;
        const qint64 counting = std::clamp<qint64>(left, 0, seconds);
        counted += counting;
        if (run.selected_mode == setting::count_down) event_time -= counting;
        seconds -= counting;
    }
    time_up_t += seconds;
}

void TimerScreenOne::count_due_seconds() {
    if (!timer_exists || pause_value) return;
    count_unseen_seconds(count_down_run.due_ticks() + count_up_run.due_ticks() + time_up_run.due_ticks());
}

void TimerScreenOne::pause_event() {
    if (!pause_value) {
        // The pending tick stays armed and, finding the pause, arms no other.
        pause_value = true;
        pause_button->setText("RESUME");
    } else {
        pause_value = false;
        pause_button->setText("PAUSE");
        end_loop();
        if (run.selected_mode == setting::count_down)
            count_down();
        else
            count_up();
    }
    timer_one->setFocus();
    timer_one->tell(pause_button->text());
}

void TimerScreenOne::end_loop() {
    if (!timer_exists) return;
    time_up_run.cancel();
    count_down_run.cancel();
    count_up_run.cancel();
}
