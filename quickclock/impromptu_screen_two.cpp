#include "quickclock/impromptu_screen_two.h"

#include <QLabel>
#include <QVBoxLayout>
#include <memory>

#include "timerkit/program_windows.h"
#include "timerkit/shared_font.h"
#include "timerkit/shared_text.h"
#include "timerkit/timer_display.h"
#include "timerkit/timer_label.h"
#include "timerkit/timer_window.h"

namespace quickclock {

void pack_clock_labels(QWidget* window, QLabel* title_label, QLabel* time_label) {
    auto* layout = new QVBoxLayout(window);
    // The window keeps the size it is given (maximised, or the screen beside).
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    // 3 pixels left and right of each label, 2 above and below.
    layout->setContentsMargins(3, 2, 3, 2);
    layout->setSpacing(4);
    // The labels take the size the window gives them: a large clock is cut,
    // it never pushes the window past the screen.
    title_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    time_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    layout->addWidget(title_label);
    layout->addWidget(time_label, 1);
    title_label->setVisible(false);
}

}  // namespace quickclock

ImpromptuScreenTwo::ImpromptuScreenTwo(int screen_width, int screen_height, const QString& /*selected_theme*/,
                                       SharedFont& title_label_font, SharedFont& time_label_font,
                                       SharedText& event_title, SharedText& time_str) {
    auto window = std::make_unique<QWidget>(nullptr, Qt::Window);
    window->setObjectName("impromptu_two");
    window->setWindowTitle("Impromptu");
    window->setWindowIcon(timerkit::program_icon());

    title_label = timerkit::make_timer_label(window.get(), "title_label");
    event_title.bind(title_label);
    title_label_font.bind(title_label);
    time_label = timerkit::make_timer_label(window.get(), "time_label");
    time_str.bind(time_label);
    time_label_font.bind(time_label);
    quickclock::pack_clock_labels(window.get(), title_label, time_label);

    timerkit::make_display_window(window.get(), screen_width, screen_height);
    window->layout()->activate();
    impromptu_two = window.release();
    timerkit::register_program_window(impromptu_two);
}

ImpromptuScreenTwo::~ImpromptuScreenTwo() { delete impromptu_two.data(); }
