// The main window's construction, its settings at start-up and the handler
// boundary.
#include "frontdesk/tavrin_window.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QTimer>
#include <array>
#include <stdexcept>

#include "frontdesk/analysis_window.h"
#include "frontdesk/character_width.h"
#include "frontdesk/entry_limit.h"
#include "frontdesk/focus_row_list.h"
#include "frontdesk/frontdesk.h"
#include "frontdesk/labelled_field.h"
#include "frontdesk/list_rows.h"
#include "frontdesk/open_window.h"
#include "frontdesk/root_window.h"
#include "frontdesk/save_window.h"
#include "frontdesk/settings_window.h"
#include "platform/prompter.h"
#include "timerkit/settings_table.h"
#include "timerkit/timer_window.h"

namespace {

// Places `widget` in `grid` at its natural size, centred in its cell, with the
// outer spacing `spacing` (left, top, right, bottom) around it.
void place(QGridLayout* grid, QWidget* widget, int row, int column, const QMargins& spacing, int row_span = 1,
           int column_span = 1) {
    auto* cell = new QHBoxLayout;
    cell->setContentsMargins(spacing);
    cell->addWidget(widget, 0, Qt::AlignCenter);
    grid->addLayout(cell, row, column, row_span, column_span);
}

void set_colours(QWidget* widget, const QColor& background, const QColor& text) {
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    widget->setPalette(palette);
}

QLabel* entry_label(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setMargin(2);
    set_colours(label, QColor("#BEBEBE"), Qt::white);  // "grey": red, green and blue 190
    return label;
}

QLineEdit* entry(const char* name, QWidget* parent) {
    auto* line = new QLineEdit(parent);
    line->setObjectName(name);
    return line;
}

QPushButton* side_button(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(text);
    button->setAutoDefault(false);
    // Reached by Tab, where its focus shows, never by a click: Space and Return
    // then go on acting where the operator was.
    button->setFocusPolicy(Qt::TabFocus);
    // A themed button 12 characters wide.
    button->setFixedWidth(frontdesk::width_in_characters(button, 12, 16));
    return button;
}

}  // namespace

TavrinWindow::TavrinWindow(RootWindow* window, TavrinDb& store)
    : window1_(window),
      tavrindb_(&store),
      save_dialog_(std::make_unique<SaveWindow>(*this, store)),
      open_dialog_(std::make_unique<OpenWindow>(*this, store)),
      analysis_dialog_(std::make_unique<AnalysisWindow>(*this, store)),
      settings_dialog_(std::make_unique<SettingsWindow>(*this, store)),
      kept_retry_(std::make_unique<QTimer>()) {
    window1_->hide();

    const QIcon icon = timerkit::program_icon();
    window1_->setWindowTitle(QString::fromLatin1(frontdesk::APP_NAME));
    window1_->setWindowIcon(icon);

    selected_row_.reset();
    selected_category_ = setting::uncategorized;

    // The menu bar. Ctrl+S and Ctrl+O work with and without Shift (Caps Lock
    // changes no modifier); the menu shows the first key of each entry.
    QMenuBar* menubar = window1_->menuBar();
    QMenu* file_menu = new QMenu("&File", menubar);
    QMenu* help_menu = new QMenu("&Help", menubar);
    QMenu* tools_menu = new QMenu("&Tools", menubar);
    auto command = [this](QMenu* menu, const QString& text, void (TavrinWindow::*handler)(),
                          const QList<QKeySequence>& keys = {}) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QString(text).remove('&'));
        action->setShortcuts(keys);
        QObject::connect(action, &QAction::triggered, window1_,
                         [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    command(file_menu, "&Open Schedule", &TavrinWindow::open_schedule,
            {QKeySequence("Ctrl+O"), QKeySequence("Ctrl+Shift+O")});
    file_menu->addSeparator();
    command(file_menu, "&Save Schedule", &TavrinWindow::save_schedule_window,
            {QKeySequence("Ctrl+S"), QKeySequence("Ctrl+Shift+S")});
    file_menu->addSeparator();
    command(file_menu, "&Exit", &TavrinWindow::destroy_window1);
    command(help_menu, "A&bout", &TavrinWindow::about_tavrin);
    command(help_menu, "&Documentation", &TavrinWindow::help_url);
    command(tools_menu, "&Analysis", &TavrinWindow::tavrin_analysis);
    menubar->addMenu(file_menu);
    QAction* settings = menubar->addAction("&Settings");
    settings->setObjectName("Settings");
    QObject::connect(settings, &QAction::triggered, window1_,
                     [this] { guarded([this] { tavrin_settings(); }); });
    menubar->addMenu(tools_menu);
    menubar->addMenu(help_menu);

    auto* central = new QWidget(window1_);
    central->setObjectName("central");
    auto* grid = new QGridLayout(central);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    // The entry row.
    QLabel* title_label = entry_label("ENTER TITLE:", central);
    place(grid, title_label, 0, 0, {5, 10, 0, 20});
    title_entry_ = entry("title_entry", central);
    frontdesk::label_field(title_label, title_entry_);
    frontdesk::refuse_control_characters(title_entry_);
    QObject::connect(title_entry_, &QLineEdit::textChanged, window1_, [this] { set_title_lenght(); });
    place(grid, title_entry_, 0, 1, {0, 10, 0, 20});
    QLabel* time_label = entry_label("ENTER TIME(mins):", central);
    place(grid, time_label, 0, 2, {10, 10, 0, 20});
    time_entry_ = entry("time_entry", central);
    frontdesk::label_field(time_label, time_entry_);
    place(grid, time_entry_, 0, 3, {0, 10, 0, 20});
    QObject::connect(time_entry_, &QLineEdit::returnPressed, window1_, [this] { add_event(); });
    // Digits only; the empty text passes, so Return still reaches the entry.
    frontdesk::refuse_control_characters(time_entry_, &TavrinWindow::time_validate);
    QObject::connect(time_entry_, &QLineEdit::textChanged, window1_, [this] { set_time_lenght(); });

    // The event list: S/N, the hidden store id, the title and the minutes, ten
    // rows high, headings only, no scroll bars.
    auto* list = new frontdesk::FocusRowList(central);
    event_list_ = list;
    event_list_->setObjectName("event_list");
    event_list_->setColumnCount(4);
    event_list_->setHeaderLabels({"S/N", QString(), "Event Title", "Time"});
    event_list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    event_list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    event_list_->header()->setDefaultAlignment(Qt::AlignCenter);
    column_adjustment(event_list_->header());
    event_list_->setColumnWidth(0, 50);
    event_list_->setColumnWidth(2, 250);
    event_list_->setColumnWidth(3, 100);
    event_list_->setColumnHidden(1, true);
    event_list_->setFixedSize(50 + 250 + 100 + 2 * event_list_->frameWidth(),
                              frontdesk::height_of_rows(event_list_, 10));
    list->on_release = [this] { get_selected_row(); };
    list->on_double_click = [this](int y) { load_entries(y); };
    place(grid, event_list_, 2, 0, {5, 0, 5, 0}, 6, 3);

    // The column of buttons.
    const QMargins button_spacing(0, 3, 0, 3);
    QPushButton* add_button = side_button("Add Event", central);
    place(grid, add_button, 2, 3, button_spacing);
    QPushButton* update_button = side_button("Update Event", central);
    place(grid, update_button, 4, 3, button_spacing);
    QPushButton* clear_button = side_button("Clear / New", central);
    place(grid, clear_button, 5, 3, button_spacing);
    start_button_ = side_button("Run Schedule", central);
    place(grid, start_button_, 6, 3, button_spacing);
    impromptu_button_ = side_button("Impromptu", central);
    place(grid, impromptu_button_, 7, 3, button_spacing);
    QPushButton* delete_button = side_button("Delete Event", central);
    place(grid, delete_button, 8, 3, button_spacing);
    QObject::connect(add_button, &QPushButton::clicked, window1_, [this] { add_event(); });
    QObject::connect(update_button, &QPushButton::clicked, window1_, [this] { update_event(); });
    QObject::connect(clear_button, &QPushButton::clicked, window1_,
                     [this] { guarded([this] { clear_entries(); }); });
    QObject::connect(start_button_, &QPushButton::clicked, window1_,
                     [this] { guarded([this] { run_timer(); }); });
    QObject::connect(impromptu_button_, &QPushButton::clicked, window1_,
                     [this] { guarded([this] { run_impromptu(); }); });
    QObject::connect(delete_button, &QPushButton::clicked, window1_, [this] { delete_event(); });
    // The rows keep their natural heights from the top; spare height stays below.
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 9, 0, 1, 4);
    window1_->setCentralWidget(central);

    // 550 by 400, centred on the primary screen: fractional arithmetic, then
    // the fraction dropped toward zero.
    const int width = 550;
    const int height = 400;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    screen_width_ = screen.width();
    screen_height_ = screen.height();
    const int x = static_cast<int>(screen_width_ / 2.0 - width / 2.0);
    const int y = static_cast<int>(screen_height_ / 2.0 - height / 2.0);
    for (int column = 0; column < 4; ++column) grid->setColumnStretch(column, 1);
    set_colours(central, QColor("#383838"), central->palette().color(QPalette::WindowText));
    window1_->setFixedSize(width, height);
    window1_->move(x, y);

    window1_->show();
    window1_->close_handler = [this] { guarded([this] { destroy_window1(); }); };

    load_settings();
    view_events();

    kept_retry_->setInterval(1000);
    QObject::connect(kept_retry_.get(), &QTimer::timeout, kept_retry_.get(),
                     [this] { retry_kept_records(); });
    kept_retry_->start();
}

TavrinWindow::~TavrinWindow() = default;

QWidget* TavrinWindow::root_window() const { return window1_; }

void TavrinWindow::guarded(const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& failure) {
        Prompter::instance().information(window1_, "Error", QString::fromUtf8(failure.what()));
    }
}

void TavrinWindow::run_button_state(const QString& button_state) {
    const bool enabled = button_state != "disabled";
    // A greyed button that holds the focus would pass it on to the next one in
    // the chain ("Delete Event"); the focus goes to the title entry instead.
    const QWidget* focus = window1_->focusWidget();
    if (!enabled && (focus == start_button_ || focus == impromptu_button_)) title_entry_->setFocus();
    start_button_->setEnabled(enabled);
    impromptu_button_->setEnabled(enabled);
    // While a timer runs no command waits for a lock of another program: the
    // command fails at once and the timer's ticks go on.
    tavrindb_->set_lock_wait(enabled ? TavrinDb::LockWait::normal : TavrinDb::LockWait::none);
    // A timer has closed: the box, if any, comes once its close handler is
    // over, never inside it. The retry timer's going cancels it.
    if (enabled) QTimer::singleShot(0, kept_retry_.get(), [this] { tell_kept_records(); });
}

void TavrinWindow::column_adjustment(QHeaderView* header) {
    header->setSectionResizeMode(QHeaderView::Fixed);  // also the mode of sections added later
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    header->setSectionsClickable(false);
}

void TavrinWindow::load_settings() {
    const QList<SettingsRow> rows = tavrindb_->view_settings();
    for (qsizetype position = 0; position < qsizetype{setting::count}; ++position) {
        if (position >= rows.size())
            throw std::runtime_error("The settings table of the database \"" +
                                     tavrindb_->database_path().string() + "\" holds " +
                                     std::to_string(rows.size()) + " rows; the program needs " +
                                     std::to_string(setting::count) + TavrinDb::what_to_do);
        settings_.*setting::table[static_cast<std::size_t>(position)].field = rows.at(position).settings_val;
    }
    sound_begins_to_int();
}
