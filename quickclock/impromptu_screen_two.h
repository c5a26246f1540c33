// ImpromptuScreenTwo, the impromptu timer's display window for the extended
// screen: a frameless copy of the control window's clock and title line.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class SharedFont;
class SharedText;

namespace quickclock {

// The layout both impromptu windows share: the title line (out of the layout
// until a time-up phase shows it) above the clock, which takes the rest.
void pack_clock_labels(QWidget* window, QLabel* title_label, QLabel* time_label);

}  // namespace quickclock

class ImpromptuScreenTwo {
  public:
    // The window at (screen_width, 0) with the primary screen's size, its
    // labels on the run's texts and fonts. `selected_theme` is not used: the
    // control window colours both clocks.
    ImpromptuScreenTwo(int screen_width, int screen_height, const QString& selected_theme,
                       SharedFont& title_label_font, SharedFont& time_label_font, SharedText& event_title,
                       SharedText& time_str);
    // Deletes the display window if it is still there.
    ~ImpromptuScreenTwo();
    ImpromptuScreenTwo(const ImpromptuScreenTwo&) = delete;
    ImpromptuScreenTwo& operator=(const ImpromptuScreenTwo&) = delete;

    // The display window, until it is deleted (with the root window, or by
    // the control window's close), and its two lines.
    QWidget* impromptu_two() const { return impromptu_two_.data(); }
    QLabel* title_label() const { return title_label_; }
    QLabel* time_label() const { return time_label_; }

  private:
    QPointer<QWidget> impromptu_two_;
    QLabel* title_label_ = nullptr;
    QLabel* time_label_ = nullptr;
};
