// The time-up phase: entered when the event's time is used up, then the
// overrun counted once a second until the operator moves on or closes.
#include <QPushButton>
#include <QToolButton>

#include "platform/clock_text.h"
#include "platform/timer_window.h"
#include "stageclock/timer_screen_one.h"

void TimerScreenOne::set_up_time_up() {
    in_time_up = true;
    timer_one->unbind(Qt::Key_Space, pause_event_bind);
    pause_button->setEnabled(false);
    add_button->setEnabled(false);
    subtract_button->setEnabled(false);
}

void TimerScreenOne::time_up() {
    const QString sign = time_up_sign == "None" ? QString() : time_up_sign;
    time_str.set(sign + clock_text(time_up_t));
    time_up_run.arm([this] { platform::run_handler([this] { time_up(); }); });
    time_up_t += 1;
}
