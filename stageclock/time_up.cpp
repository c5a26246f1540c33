// The time-up phase: entered when the event's time is used up, then the
// overrun counted once a second until the operator moves on or closes.
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "platform/clock_text.h"
#include "platform/foreground_title.h"
#include "platform/notifier.h"
#include "platform/timer_label.h"
#include "stageclock/timer_screen_one.h"
#include "stageclock/timer_screen_two.h"
#include "stageclock/title_case.h"

void TimerScreenOne::set_up_time_up() {
    if (ForegroundTitle::instance().title() != "Timer")
        Notifier::instance().notify({"Time Up", "For: " + title_case(event_title.text()), "Tavrin",
                                     "logo.ico", "Tavrin Time Up", 10});
    in_time_up = true;
    timer_one->unbind(Qt::Key_Space, pause_event_bind);
    pause_button->setEnabled(false);

    // Where the title line is hidden while counting, the time-up text stands
    // above the clock, sized to its label's width.
    const bool title_was_shown = !title_label->isHidden();
    lay_out_lines(true);
    if (!title_was_shown) {
        timer_one->layout()->activate();
        title_font_size = static_cast<int>(title_label->width() / 20.0);
        title_label_font.set_point_size(title_font_size);
    }

    time_label_fg = "white";
    time_label_font.set_point_size(time_font_size - 15);
    event_title.set(time_up_text);
    for (auto [title, time] :
         {std::pair{title_label, time_label}, std::pair{screentwo->title_label, screentwo->time_label}}) {
        platform::set_label_colours(title, "red", time_label_fg);
        platform::set_label_colours(time, "black", "red");
    }

    // A menu still open from before closes: its choices no longer apply.
    add_button->menu()->close();
    subtract_button->menu()->close();
    add_button->setEnabled(false);
    subtract_button->setEnabled(false);
}

void TimerScreenOne::time_up() {
    if (flash_time_up == "Yes") {
        time_label_fg = time_label_fg == "white" ? "red" : "white";
        platform::set_label_colours(title_label, QString(), time_label_fg);
        platform::set_label_colours(screentwo->title_label, QString(), time_label_fg);
    }
    const QString sign = time_up_sign == "None" ? QString() : time_up_sign;
    time_str.set(sign + clock_text(time_up_t));
    time_up_run.arm([this] { platform::run_handler([this] { time_up(); }); });
    time_up_t += 1;
}
