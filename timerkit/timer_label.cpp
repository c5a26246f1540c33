// The labels of the timer windows and their colours.
#include "timerkit/timer_label.h"

#include <QColor>
#include <QLabel>
#include <QPalette>

namespace timerkit {

// The label is a child of `parent` and is deleted with it. Plain-text format keeps its text from
// being read as rich text.
QLabel* make_timer_label(QWidget* parent, const QString& object_name) {
    auto* label = new QLabel(parent);
    label->setObjectName(object_name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setFrameStyle(QFrame::Panel | QFrame::Raised);
    label->setLineWidth(3);
    // Without an auto-filled background, the Window colour set by set_label_colours would not be
    // painted behind the text.
    label->setAutoFillBackground(true);
    return label;
}

void set_label_colours(QLabel* label, const QString& background, const QString& foreground) {
    QPalette palette = label->palette();
    // An unrecognised text gives an invalid QColor, so the matching check below leaves that
    // palette entry as it was.
    const QColor back = QColor::fromString(background);
    const QColor front = QColor::fromString(foreground);
    if (back.isValid()) {
        palette.setColor(QPalette::Window, back);
        // The raised border is drawn in shades of the background.
        palette.setColor(QPalette::Light, back.lighter(150));
        palette.setColor(QPalette::Dark, back.darker(150));
    }
    if (front.isValid()) palette.setColor(QPalette::WindowText, front);
    // The palette starts as the label's own, so every entry not set here keeps its earlier colour.
    label->setPalette(palette);
}

}  // namespace timerkit
