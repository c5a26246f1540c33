// The time-up phase: entered when the event's time is used up, then the
// overrun counted once a second until the operator moves on or closes.
#include <QPushButton>
#include <QToolButton>

#include "platform/timer_look.h"
#include "stageclock/timer_screen_one.h"

void TimerScreenOne::set_up_time_up() {
    in_time_up = true;
    unbind_key(Qt::Key_Space);
    pause_button->setEnabled(false);
    add_button->setEnabled(false);
    subtract_button->setEnabled(false);
}

void TimerScreenOne::time_up() {
    time_str.set(platform::overrun_text(time_up_t, time_up_sign));
    time_up_run.arm([this] { time_up(); });
    time_up_t += 1;
}
