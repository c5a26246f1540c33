// What a screen reader reads of the widget that holds the keyboard focus.
#pragma once

#include <QAccessible>
#include <QApplication>
#include <QString>
#include <QWidget>

// The accessible text `kind` (the name, the description) of the focus widget
// as the toolkit gives it to a reader; "(no focus)" when no widget has it.
inline QString focus_text(QAccessible::Text kind) {
    QWidget* focus = QApplication::focusWidget();
    QAccessibleInterface* focused = focus ? QAccessible::queryAccessibleInterface(focus) : nullptr;
    return focused ? focused->text(kind) : QStringLiteral("(no focus)");
}
