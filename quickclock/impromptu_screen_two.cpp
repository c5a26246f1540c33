// The impromptu timer's display window and the layout of the clock and title
// line that both impromptu windows share.
#include "quickclock/impromptu_screen_two.h"

#include <QLabel>
#include <QVBoxLayout>
#include <memory>

#include "timerkit/shared_font.h"
#include "timerkit/shared_text.h"
#include "timerkit/timer_label.h"
#include "timerkit/timer_steps.h"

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
    // Until it is handed over, a failure deletes the window here.
    std::unique_ptr<QWidget> window = timerkit::make_display_window("impromptu_two", "Impromptu");
    title_label_ = timerkit::make_timer_label(window.get(), "title_label");
    event_title.bind(title_label_);
    title_label_font.bind(title_label_);
    time_label_ = timerkit::make_timer_label(window.get(), "time_label");
    time_str.bind(time_label_);
    time_label_font.bind(time_label_);
    quickclock::pack_clock_labels(window.get(), title_label_, time_label_);
    impromptu_two_ = timerkit::adopt_display_window(std::move(window), screen_width, screen_height);
}

ImpromptuScreenTwo::~ImpromptuScreenTwo() { delete impromptu_two_.data(); }
