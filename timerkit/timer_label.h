// The labels of the timer windows: a raised panel with a 3-pixel border,
// showing its text centred and as plain text, in colours set by name or hex.
#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace timerkit {

QLabel* make_timer_label(QWidget* parent, const QString& object_name);

// Background and text colour of a timer label ("#rrggbb" or "red", "black",
// "white"). A text that names no colour leaves that colour as it was.
void set_label_colours(QLabel* label, const QString& background, const QString& foreground);

}  // namespace timerkit
