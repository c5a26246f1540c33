// The schedule timer's display window: its three lines on the run's shared
// texts and fonts, built whole before the window is handed over.
#include "stageclock/timer_screen_two.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include "stageclock/timer_lines.h"
#include "timerkit/shared_font.h"
#include "timerkit/shared_text.h"
#include "timerkit/timer_steps.h"

TimerScreenTwo::TimerScreenTwo(int screen_width, int screen_height, const QString&, SharedFont& time_font,
                               const QString& selected_labels, SharedFont& title_label_font,
                               SharedFont& next_label_font, const TimerTexts& texts) {
    // Until it is handed over, a failure deletes the window here.
    std::unique_ptr<QWidget> window = timerkit::make_display_window("timer_two", "Timer");
    const TimerLines lines = build_timer_lines(window.get());
    title_label_ = lines.title_label;
    time_label_ = lines.time_label;
    next_label_ = lines.next_label;
    window->setLayout(lines.layout);
    texts.event_title.bind(title_label_);
    texts.time_str.bind(time_label_);
    texts.next_title.bind(next_label_);
    title_label_font.bind(title_label_);
    time_font.bind(time_label_);
    next_label_font.bind(next_label_);
    show_timer_lines(title_label_, next_label_, selected_labels, false);
    timer_two_ = timerkit::adopt_display_window(std::move(window), screen_width, screen_height);
}

TimerScreenTwo::~TimerScreenTwo() { delete timer_two_.data(); }
