// Widths given in characters, as the entries and buttons of the dialogs have.
#pragma once

#include <QFontMetrics>
#include <QWidget>

namespace frontdesk {

// `characters` times the width of "0" in the widget's font, plus `frame`
// pixels for the widget's own borders and padding.
inline int width_in_characters(const QWidget* widget, int characters, int frame) {
    return widget->fontMetrics().horizontalAdvance(QLatin1Char('0')) * characters + frame;
}

}  // namespace frontdesk
