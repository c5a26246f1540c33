// The registry of the program's top-level windows, their going with the root
// window, and bringing a window to the front.
#include "timerkit/program_windows.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace timerkit {

namespace {

QList<QPointer<QWidget>>& windows() {
    static QList<QPointer<QWidget>> list;
    return list;
}

}  // namespace

void register_program_window(QWidget* window) {
    auto& list = windows();
    list.removeAll(QPointer<QWidget>());
    list.append(window);
}

void destroy_registered_windows() {
    auto& list = windows();
    // Hide first so nothing redraws or handles input while the rest goes.
    for (auto& window : list)
        if (window) window->hide();
    while (!list.isEmpty()) {
        QPointer<QWidget> window = list.takeLast();
        delete window.data();  // a QPointer to a deleted window is null: delete is a no-op
    }
}

void destroy_program_windows(QWidget* root) {
    if (root) root->hide();
    destroy_registered_windows();
    if (root) root->deleteLater();
    QCoreApplication::quit();
}

void bring_to_front(QWidget* window) {
    if (!window) return;
    if (window->isMinimized()) window->showNormal();
    window->raise();
    window->activateWindow();
}

}  // namespace timerkit
