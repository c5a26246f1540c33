// The foreground title on Linux: the title of the program's active window,
// empty when another program is in front.
#include <QApplication>
#include <QWidget>

#include "platform/foreground_title.h"

namespace {

// The desktop does not tell a program which window of another program is in
// front; the program's own active window is what counts, and when it has none,
// another program is in front.
class ActiveWindowTitle : public ForegroundTitle {
  public:
    QString title() const override {
        const QWidget* window = QApplication::activeWindow();
        return window ? window->windowTitle() : QString();
    }
};

}  // namespace

ForegroundTitle& system_foreground_title() {
    static ActiveWindowTitle source;
    return source;
}
