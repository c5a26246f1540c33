// A text shown by several labels at once.
#include "timerkit/shared_text.h"

#include <QLabel>

SharedText::SharedText(QObject* parent, const QString& text) : QObject(parent), text_(text) {}

void SharedText::set(const QString& text) {
    if (text == text_) return;
    text_ = text;
    emit changed(text_);
}

void SharedText::bind(QLabel* label) {
    if (!label) return;
    label->setTextFormat(Qt::PlainText);
    label->setText(text_);
    // The label is the context: the connection goes when the label goes.
    connect(this, &SharedText::changed, label, &QLabel::setText);
}
