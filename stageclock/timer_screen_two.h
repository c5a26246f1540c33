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

    // The display window, until it is deleted (with the root window, or by
    // the control window's close), and its three lines.
    QWidget* timer_two() const { return timer_two_.data(); }
    QLabel* title_label() const { return title_label_; }
    QLabel* time_label() const { return time_label_; }
    QLabel* next_label() const { return next_label_; }

  private:
    QPointer<QWidget> timer_two_;
    QLabel* title_label_ = nullptr;
    QLabel* time_label_ = nullptr;
    QLabel* next_label_ = nullptr;
};
