// TimerScreenTwo, the schedule timer's display window on the extended screen:
// a frameless copy of the control window's title line, clock and next line,
// taking no input, at x = screen width.
#pragma once

#include <QPointer>
#include <QString>

class QLabel;
class QWidget;
class SharedFont;
class SharedText;

// The texts that the labels of a run's two windows share.
struct TimerTexts {
    SharedText& event_title;
    SharedText& time_str;
    SharedText& next_title;
};

class TimerScreenTwo {
  public:
    // `selected_font` is not read: the fonts arrive as shared fonts.
    TimerScreenTwo(int screen_width, int screen_height, const QString& selected_font, SharedFont& time_font,
                   const QString& selected_labels, SharedFont& title_label_font, SharedFont& next_label_font,
                   const TimerTexts& texts);
    // Deletes the display window if it still exists.
    ~TimerScreenTwo();
    TimerScreenTwo(const TimerScreenTwo&) = delete;
    TimerScreenTwo& operator=(const TimerScreenTwo&) = delete;

    QPointer<QWidget> timer_two;
    QLabel* title_label = nullptr;
    QLabel* time_label = nullptr;
    QLabel* next_label = nullptr;
};
