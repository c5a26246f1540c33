// The program's root window, whose close box runs the main window's handler.
#include "frontdesk/root_window.h"

#include <QCloseEvent>

void RootWindow::closeEvent(QCloseEvent* event) {
    if (!close_handler) {
        event->accept();
        return;
    }
    event->ignore();
    close_handler();
}
