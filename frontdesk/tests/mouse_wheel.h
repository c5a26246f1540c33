// The mouse wheel turned over a widget, as the window system delivers it: one
// event of `notches` notches (positive away from the operator) at its middle.
#pragma once

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

inline void turn_wheel(QWidget* widget, int notches) {
    const QPointF middle = QRectF(widget->rect()).center();
    QWheelEvent wheel(middle, widget->mapToGlobal(middle), QPoint(),
                      QPoint(0, notches * QWheelEvent::DefaultDeltasPerStep), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}
