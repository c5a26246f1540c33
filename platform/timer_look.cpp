/*
 * Builds the labels of the timer windows and colours them by editing their palettes. paint_label
 * and paint_text copy a label's palette, change only the roles whose colour string parses, and set
 * it back; the time-up helpers are fixed calls of paint_label, while flashed and overrun_text only
 * compute strings for the caller to apply.
 */
#include "platform/timer_look.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QPalette>

#include "platform/clock_text.h"

namespace platform {

QLabel* make_timer_label(QWidget* parent, const QString& object_name) {
    auto* label = new QLabel(parent);
    label->setObjectName(object_name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setFrameStyle(QFrame::Panel | QFrame::Raised);
    label->setLineWidth(3);
    label->setAutoFillBackground(true);
    label->setFocusPolicy(Qt::NoFocus);
    // An explicit one-pixel minimum takes the place of the text's minimum size hint, so a layout
    // may shrink the label below its text.
    label->setMinimumSize(1, 1);
    return label;
}

namespace {

void set_role(QPalette& palette, QPalette::ColorRole role, const QString& colour) {
    const QColor value = QColor::fromString(colour);
    if (value.isValid()) palette.setColor(role, value);
}

}  // namespace

void paint_label(QLabel* label, const QString& background, const QString& foreground) {
    // Working on a copy keeps every role not set here, such as a background left by an earlier
    // paint.
    QPalette palette = label->palette();
    set_role(palette, QPalette::Window, background);
    set_role(palette, QPalette::WindowText, foreground);
    label->setPalette(palette);
}

void paint_text(QLabel* label, const QString& foreground) {
    QPalette palette = label->palette();
    set_role(palette, QPalette::WindowText, foreground);
    label->setPalette(palette);
}

void paint_time_up_title(QLabel* label, const QString& foreground) { paint_label(label, "red", foreground); }

void paint_time_up_clock(QLabel* label) { paint_label(label, "black", "red"); }

QString flashed(const QString& foreground) { return foreground == "white" ? "red" : "white"; }

QString overrun_text(qint64 seconds, const QString& sign) {
    return sign == "None" ? clock_text(seconds) : sign + clock_text(seconds);
}

}  // namespace platform
