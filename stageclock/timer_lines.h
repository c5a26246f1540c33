// The three lines of a schedule timer window (title, clock, next) and which of
// them a timer display setting shows.
#pragma once

#include <QString>

class QLabel;
class QVBoxLayout;
class QWidget;

struct TimerLines {
    QLabel* title_label = nullptr;
    QLabel* time_label = nullptr;
    QLabel* next_label = nullptr;
    QVBoxLayout* layout = nullptr;  // not yet installed in a window
};

// Builds the three labels of `window` in one column, top to bottom, with 3
// pixels of space left and right and 2 above and below each; the clock takes
// the spare height.
TimerLines build_timer_lines(QWidget* window);

// Shows the lines that `selected_labels` lays out, counting or in the time-up
// phase (which puts the time-up text above the clock in every display).
void show_timer_lines(QLabel* title_label, QLabel* next_label, const QString& selected_labels,
                      bool time_up_phase);
