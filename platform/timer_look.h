// The look that both timers give their labels: the raised label of a timer
// window, its colours, and the time-up look with its flashing and overrun text.
#pragma once

#include <QString>
#include <QtGlobal>

class QLabel;
class QWidget;

namespace platform {

// A label of a timer window: raised with a 3-pixel border, its text centred
// and shown as plain text. It never asks its window to grow past the screen:
// text too large for its place is clipped.
QLabel* make_timer_label(QWidget* parent, const QString& object_name);

// Colours given as "#rrggbb" or as a colour name ("red", "white", "black").
// A colour that is not valid leaves that colour of the label as it was.
void paint_label(QLabel* label, const QString& background, const QString& foreground);
void paint_text(QLabel* label, const QString& foreground);

// The time-up look: the title line white (or `foreground`) on red, the clock
// red on black.
void paint_time_up_title(QLabel* label, const QString& foreground);
void paint_time_up_clock(QLabel* label);

// The next colour of a flashing time-up title: "red" after "white", else "white".
QString flashed(const QString& foreground);

// The overrun as shown: the clock text of `seconds`, with `sign` ("+" or "-")
// in front unless it is "None".
QString overrun_text(qint64 seconds, const QString& sign);

}  // namespace platform
