// A font shared by the labels of a run's two windows.
#include "timerkit/shared_font.h"

#include <QLabel>
#include <algorithm>

SharedFont::SharedFont(const QFont& font) : font_(font) {
    // A point size below 1, including the -1 of a font sized in pixels, starts as 1 point.
    if (font_.pointSize() < 1) font_.setPointSize(1);
}

void SharedFont::bind(QLabel* label) {
    if (!label) return;
    // Drops labels already deleted, so repeated binds do not grow the list with null pointers.
    labels_.removeAll(QPointer<QLabel>());
    labels_.append(label);
    label->setFont(font_);
}

void SharedFont::set_point_size(int point_size) {
    font_.setPointSize(std::max(1, point_size));
    apply();
}

void SharedFont::set_family(const QString& family) {
    font_.setFamily(family);
    apply();
}

void SharedFont::apply() {
    // Pruning first means every pointer the loop dereferences is still live.
    labels_.removeAll(QPointer<QLabel>());
    for (const auto& label : labels_) label->setFont(font_);
}
