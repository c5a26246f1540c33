// The control window of the schedule timer: its labels and their font sizes,
// the button bar, the keys and the close box.
#include "stageclock/timer_screen_one.h"

#include <QActionGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include "stageclock/timer_lines.h"
#include "stageclock/timer_screen_two.h"
#include "timerkit/program_windows.h"
#include "timerkit/settings_table.h"
#include "timerkit/timer_display.h"
#include "timerkit/timer_steps.h"
#include "timerkit/timer_window.h"

namespace {

// Makes a button of the given type as a child of `bar`, named after its text, and appends it to
// the bar's layout, which must already be installed (build_button_bar sets its row first). NoFocus
// keeps keyboard focus on the window, so Space and the arrows reach its key bindings rather than a
// focused button.
template <typename Button>
Button* bar_button(QWidget* bar, const QString& text) {
    auto* button = new Button(bar);
    button->setText(text);
    button->setObjectName(text);
    button->setFocusPolicy(Qt::NoFocus);
    bar->layout()->addWidget(button);
    return button;
}

// Opens a menu above the button it belongs to, as the bar sits at the bottom
// of the screen.
class OpenAbove : public QObject {
  public:
    // Parented to the menu, so the filter is deleted with it; the callers keep no pointer to it.
    OpenAbove(QMenu* menu, QWidget* button) : QObject(menu), button_(button) {
        menu->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* menu = static_cast<QMenu*>(watched);
            // The menu's bottom edge is put at the button's top edge: a button whose top is at
            // global y 1040 and a menu 200 high give a menu top of 840.
            const QPoint corner = button_->mapToGlobal(QPoint(0, 0));
            menu->move(corner.x(), corner.y() - menu->sizeHint().height());
        }
        // False lets the show event go on to the menu as usual.
        return false;
    }

  private:
    QWidget* button_;
};

// A command of the timer, run as a handler: a failure ends it and nothing else.
std::function<void()> handler(std::function<void()> body) {
    return [body = std::move(body)] { timerkit::run_handler(body); };
}

}  // namespace

TimerScreenOne::TimerScreenOne(const EventListRow& selected_row, const QList<EventListRow>& event_rows,
                               const RunSettings& settings, TavrinDb* store, MainWindowLink* main_window)
    : start_event(selected_row),
      schedule(event_rows),
      run(settings),
      tavrindb(store),
      tavrinwindow(main_window),
      index(selected_row.sn - 1),
      schedule_length(event_rows.size()),
      title_label_font(QFont(settings.selected_font)),
      time_label_font(timerkit::clock_font()),
      next_label_font(QFont(settings.selected_font)) {
    // Until the timer belongs to its control window, a failure deletes the
    // window here; the display window goes with `screentwo`.
    std::unique_ptr<timerkit::TimerWindow> window = timerkit::make_control_window("timer_one", "Timer");
    // The raw pointer is used while `window` still owns the control window; ownership passes on
    // only in the last step, so a throw before it deletes the window.
    timer_one = window.get();
    timer_one->setGeometry(0, 0, run.screen_width, run.screen_height);

    timer_one->bind(Qt::Key_Escape, [this] { timer_destroy(); });
    next_event_bind = timer_one->bind(Qt::Key_Right, [this] { next_event(increment); });
    previous_event_bind = timer_one->bind(Qt::Key_Left, [this] { next_event(decrement); });
    // The Space binding's id is kept so that set_up_time_up can unbind it; the arrows' ids are
    // kept in the same way.
    pause_event_bind = timer_one->bind(
        Qt::Key_Space, [this] { pause_event(); }, false);
    // The close box, Escape and CLOSE all end in timer_destroy.
    timer_one->close_handler = [this] { timer_destroy(); };

    const TimerLines lines = build_timer_lines(timer_one);
    title_label = lines.title_label;
    time_label = lines.time_label;
    next_label = lines.next_label;
    // The display window binds these same shared texts and fonts, so both windows show one text
    // and one size.
    event_title.bind(title_label);
    time_str.bind(time_label);
    next_title.bind(next_label);
    title_label_font.bind(title_label);
    time_label_font.bind(time_label);
    next_label_font.bind(next_label);
    timer_one->describe_by({title_label, time_label});
    show_timer_lines(title_label, next_label, run.selected_labels, false);

    auto* column = new QVBoxLayout(timer_one);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(lines.layout, 1);
    auto* button_frame = new QWidget(timer_one);
    build_button_bar(button_frame);
    column->addWidget(button_frame, 0, Qt::AlignHCenter);

    // The font sizes follow the label widths in the window laid out at the
    // screen's size. Only the pending layout is run here, no input events.
    column->activate();
    // A hidden line gets no font size here; a hidden title keeps size 0 until set_up_time_up
    // measures it.
    if (!title_label->isHidden()) {
        title_font_size = timerkit::line_font_size(title_label->width());
        title_label_font.set_point_size(title_font_size);
    }
    // Only stored here. set_up_time_up sets the clock's point size to 15 below it: 120 gives 105.
    time_font_size = timerkit::clock_font_size(time_label->width());
    if (!next_label->isHidden()) {
        next_font_size = timerkit::line_font_size(next_label->width());
        next_label_font.set_point_size(next_font_size);
    }
    timer_one->showMaximized();

    // Must exist before lay_out_lines or next_event reaches the display window.
    screentwo = std::make_unique<TimerScreenTwo>(
        run.screen_width, run.screen_height, run.selected_font, time_label_font, run.selected_labels,
        title_label_font, next_label_font, TimerTexts{event_title, time_str, next_title});
    if (run.extend_screen != setting::disable) screentwo->timer_two()->show();

    // `index` starts at sn - 1, so this first increment opens the selected row's event.
    next_event(increment);
    timer_one->activateWindow();
    // Last, so that a failure above never leaves the timer owned by a window.
    timerkit::adopt_control_window(this, std::move(window));
}

// Defined here, where TimerScreenTwo is complete, so `screentwo` can be destroyed; its destructor
// deletes the display window.
TimerScreenOne::~TimerScreenOne() = default;

void TimerScreenOne::build_button_bar(QWidget* bar) {
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    pause_button = bar_button<QPushButton>(bar, "PAUSE");
    // PAUSE, PREVIOUS and NEXT start disabled.
    pause_button->setEnabled(false);
    connect(pause_button, &QPushButton::clicked, this, handler([this] { pause_event(); }));
    previous_button = bar_button<QPushButton>(bar, "<< PREVIOUS");
    previous_button->setEnabled(false);
    connect(previous_button, &QPushButton::clicked, this, handler([this] { next_event(decrement); }));
    next_button = bar_button<QPushButton>(bar, "NEXT >>");
    next_button->setEnabled(false);
    connect(next_button, &QPushButton::clicked, this, handler([this] { next_event(increment); }));

    add_button = bar_button<QToolButton>(bar, "ADD TIME +");
    add_button->setPopupMode(QToolButton::InstantPopup);
    auto* add_button_menu = new QMenu(add_button);
    add_button_menu->setObjectName("add_button_menu");
    new OpenAbove(add_button_menu, add_button);
    // An action group is exclusive by default, so checking one minute entry unchecks the one
    // checked before.
    auto* add_group = new QActionGroup(add_button_menu);
    // Gives six entries from the top: 30, 25, 20, 15, 10 and 5.
    for (int minutes = 30; minutes > 4; minutes -= 5) {
        QAction* entry = add_button_menu->addAction(QString::number(minutes));
        entry->setCheckable(true);
        entry->setData(minutes);
        add_group->addAction(entry);
        // Each entry captures its own `minutes` and records it in add_option before add_time reads
        // it.
        connect(entry, &QAction::triggered, this, handler([this, minutes] {
                    add_option = minutes;
                    add_time();
                }));
    }
    add_button->setMenu(add_button_menu);

    // The subtract menu is filled from the time left just before it opens.
    subtract_button = bar_button<QToolButton>(bar, "SUBTRACT TIME -");
    subtract_button->setPopupMode(QToolButton::InstantPopup);
    auto* subtract_menu = new QMenu(subtract_button);
    subtract_menu->setObjectName("subtract_menu");
    new OpenAbove(subtract_menu, subtract_button);
    // The menu's entries are made from the time left, each time just before it shows.
    connect(subtract_menu, &QMenu::aboutToShow, this, handler([this] { pre_subtract_time(); }));
    subtract_button->setMenu(subtract_menu);

    close_button = bar_button<QPushButton>(bar, "CLOSE");
    // Wide enough for twelve zeros in the button's font plus 16 pixels: with a 10-pixel zero, 136.
    close_button->setMinimumWidth(close_button->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 12 + 16);
    connect(close_button, &QPushButton::clicked, this, handler([this] { timer_destroy(); }));
}

// Shows or hides the title and next lines in both windows from the one display setting, so
// `screentwo` must already exist.
void TimerScreenOne::lay_out_lines(bool time_up_phase) {
    show_timer_lines(title_label, next_label, run.selected_labels, time_up_phase);
    show_timer_lines(screentwo->title_label(), screentwo->next_label(), run.selected_labels, time_up_phase);
}
