// Toolkit helpers that both timers share: the font size rules of the clock and
// of the title and next lines, and the display window for the extended screen.
#pragma once

class QWidget;

namespace timerkit {

// The clock size from the width in pixels of the control window's clock label,
// measured after pending layout: v = width / 5 (truncated); 330 when v >= 305,
// 300 when 250 <= v < 305, else 250.
int clock_font_size(int label_width);

// A title or next line's size from the width in pixels of its label, measured
// after pending layout: width / 20, truncated.
int line_font_size(int label_width);

// Makes `window` the display window of the extended screen: frameless, never
// focused or activated, taking no keyboard or mouse input, placed at
// (screen_width, 0) with the primary screen's size. Call it once the window's
// labels are built: their input is blocked too.
void place_display_window(QWidget* window, int screen_width, int screen_height);

}  // namespace timerkit
