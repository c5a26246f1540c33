// The time-up phase: entered when the event's time is used up, then the
// overrun counted once a second until the operator moves on or closes.
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "stageclock/timer_screen_one.h"
#include "stageclock/timer_screen_two.h"
#include "stageclock/title_case.h"
#include "timerkit/timer_display.h"
#include "timerkit/timer_label.h"
#include "timerkit/timer_steps.h"

void TimerScreenOne::set_up_time_up() {
    timerkit::notify_time_up("Timer", "For: " + title_case(event_title.text()), 10);
    in_time_up = true;
    timer_one->unbind(Qt::Key_Space, pause_event_bind);
    pause_button->setEnabled(false);

    // Where the title line is hidden while counting, the time-up text stands
    // above the clock, sized to its label's width.
    const bool title_was_shown = !title_label->isHidden();
    lay_out_lines(true);
    if (!title_was_shown) {
        timer_one->layout()->activate();
        title_font_size = timerkit::line_font_size(title_label->width());
        title_label_font.set_point_size(title_font_size);
    }

    time_label_fg = "white";
    time_label_font.set_point_size(time_font_size - 15);
    event_title.set(run.time_up_text);
    timerkit::colour_time_up(title_label, time_label, time_label_fg);
    timerkit::colour_time_up(screentwo->title_label(), screentwo->time_label(), time_label_fg);

    // A menu still open from before closes: its choices no longer apply.
    add_button->menu()->close();
    subtract_button->menu()->close();
    add_button->setEnabled(false);
    subtract_button->setEnabled(false);
}

void TimerScreenOne::time_up() {
    count_unseen_seconds(time_up_run.skipped());
    if (timerkit::flash_step(run, time_label_fg)) {
        timerkit::set_label_colours(title_label, QString(), time_label_fg);
        timerkit::set_label_colours(screentwo->title_label(), QString(), time_label_fg);
    }
    time_str.set(timerkit::overrun_text(run, time_up_t));
    timerkit::arm_tick(time_up_run, [this] { time_up(); });
    time_up_t += 1;
}
