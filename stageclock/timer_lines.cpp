// The title, clock and next lines of the schedule timer's two windows, and
// which of them the timer display setting shows.
#include "stageclock/timer_lines.h"

#include <QLabel>
#include <QVBoxLayout>

#include "timerkit/settings_table.h"
#include "timerkit/timer_label.h"

TimerLines build_timer_lines(QWidget* window) {
    TimerLines lines;
    lines.title_label = timerkit::make_timer_label(window, "title_label");
    lines.time_label = timerkit::make_timer_label(window, "time_label");
    lines.next_label = timerkit::make_timer_label(window, "next_label");
    // The lines never widen their window, and only the clock takes spare
    // height: text too large for its place is cut, as on a fixed-size window.
    lines.title_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    lines.time_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    lines.next_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    lines.layout = new QVBoxLayout;
    lines.layout->setContentsMargins(3, 2, 3, 2);
    lines.layout->setSpacing(4);
    lines.layout->addWidget(lines.title_label, 0);
    lines.layout->addWidget(lines.time_label, 1);
    lines.layout->addWidget(lines.next_label, 0);
    // Shown with their window, and laid out (so measurable) before it is.
    for (QLabel* label : {lines.title_label, lines.time_label, lines.next_label}) label->setVisible(true);
    return lines;
}

void show_timer_lines(QLabel* title_label, QLabel* next_label, const QString& selected_labels,
                      bool time_up_phase) {
    bool title = time_up_phase;
    bool next = false;
    if (selected_labels == setting::title_time_next) {
        title = next = true;
    } else if (selected_labels == setting::title_and_time) {
        title = true;
    } else if (selected_labels == setting::time_and_next) {
        next = true;
    }
    title_label->setVisible(title);
    next_label->setVisible(next);
}
