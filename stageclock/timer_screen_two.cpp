#include "stageclock/timer_screen_two.h"

#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "stageclock/timer_lines.h"
#include "timerkit/program_windows.h"
#include "timerkit/shared_font.h"
#include "timerkit/shared_text.h"
#include "timerkit/timer_display.h"
#include "timerkit/timer_window.h"

TimerScreenTwo::TimerScreenTwo(int screen_width, int screen_height, const QString&, SharedFont& time_font,
                               const QString& selected_labels, SharedFont& title_label_font,
                               SharedFont& next_label_font, const TimerTexts& texts) {
    timer_two = new QWidget;
    timer_two->setObjectName("timer_two");
    timerkit::register_program_window(timer_two);
    timer_two->setWindowTitle("Timer");
    timer_two->setWindowIcon(timerkit::program_icon());

    const TimerLines lines = build_timer_lines(timer_two);
    title_label = lines.title_label;
    time_label = lines.time_label;
    next_label = lines.next_label;
    timer_two->setLayout(lines.layout);
    texts.event_title.bind(title_label);
    texts.time_str.bind(time_label);
    texts.next_title.bind(next_label);
    title_label_font.bind(title_label);
    time_font.bind(time_label);
    next_label_font.bind(next_label);
    show_timer_lines(title_label, next_label, selected_labels, false);

    timerkit::make_display_window(timer_two, screen_width, screen_height);
}

TimerScreenTwo::~TimerScreenTwo() { delete timer_two.data(); }
