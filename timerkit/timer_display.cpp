// The font size rules of the timer windows and the display window of the
// extended screen, which takes no input.
#include "timerkit/timer_display.h"

#include <QEvent>
#include <QWidget>

namespace timerkit {

int clock_font_size(int label_width) {
    const int v = static_cast<int>(label_width / 5.0);
    if (v >= 305) return 330;
    if (v >= 250) return 300;
    return 250;
}

namespace {

// Swallows every input event of the window it filters.
class InputBlocker : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::Wheel:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::Shortcut:
            case QEvent::ShortcutOverride:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::ContextMenu:
                return true;
            default:
                return false;
        }
    }
};

}  // namespace

int line_font_size(int label_width) { return static_cast<int>(label_width / 20.0); }

void place_display_window(QWidget* window, int screen_width, int screen_height) {
    window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                           Qt::WindowDoesNotAcceptFocus);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setFocusPolicy(Qt::NoFocus);
    window->setGeometry(screen_width, 0, screen_width, screen_height);
    auto* blocker = new InputBlocker(window);
    window->installEventFilter(blocker);
    // Children get the events first: filter them as they are added too.
    for (QWidget* child : window->findChildren<QWidget*>()) child->installEventFilter(blocker);
}

}  // namespace timerkit
