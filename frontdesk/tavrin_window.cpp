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
#include <array>
#include <stdexcept>

#include "frontdesk/analysis_window.h"
#include "frontdesk/character_width.h"
#include "frontdesk/entry_limit.h"
#include "frontdesk/focus_row_list.h"
#include "frontdesk/frontdesk.h"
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
    // A themed button 12 characters wide.
    button->setFixedWidth(frontdesk::width_in_characters(button, 12, 16));
    return button;
}

}  // namespace

TavrinWindow::TavrinWindow(RootWindow* window, TavrinDb& store)
    : window1(window),
      tavrindb(&store),
      save_dialog_(std::make_unique<SaveWindow>(*this, store)),
      open_dialog_(std::make_unique<OpenWindow>(*this, store)),
      analysis_dialog_(std::make_unique<AnalysisWindow>(*this, store)),
      settings_dialog_(std::make_unique<SettingsWindow>(*this, store)) {
    window1->hide();

    const QIcon icon = timerkit::program_icon();
    window1->setWindowTitle(QString::fromLatin1(frontdesk::APP_NAME));
    window1->setWindowIcon(icon);

    selected_row.reset();
    selected_category = setting::uncategorized;

    // The menu bar. Ctrl+S and Ctrl+O work with and without Shift (Caps Lock
    // changes no modifier); the menu shows the first key of each entry.
    QMenuBar* menubar = window1->menuBar();
    QMenu* file_menu = new QMenu("&File", menubar);
    QMenu* help_menu = new QMenu("&Help", menubar);
    QMenu* tools_menu = new QMenu("&Tools", menubar);
    auto command = [this](QMenu* menu, const QString& text, void (TavrinWindow::*handler)(),
                          const QList<QKeySequence>& keys = {}) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QString(text).remove('&'));
        action->setShortcuts(keys);
        QObject::connect(action, &QAction::triggered, window1,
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
    QObject::connect(settings, &QAction::triggered, window1,
                     [this] { guarded([this] { tavrin_settings(); }); });
    menubar->addMenu(tools_menu);
    menubar->addMenu(help_menu);

    auto* central = new QWidget(window1);
    central->setObjectName("central");
    auto* grid = new QGridLayout(central);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    // The entry row.
    place(grid, entry_label("ENTER TITLE:", central), 0, 0, {5, 10, 0, 20});
    title_entry = entry("title_entry", central);
    frontdesk::refuse_control_characters(title_entry);
    QObject::connect(title_entry, &QLineEdit::textChanged, window1, [this] { set_title_lenght(); });
    place(grid, title_entry, 0, 1, {0, 10, 0, 20});
    place(grid, entry_label("ENTER TIME(mins):", central), 0, 2, {10, 10, 0, 20});
    time_entry = entry("time_entry", central);
    place(grid, time_entry, 0, 3, {0, 10, 0, 20});
    QObject::connect(time_entry, &QLineEdit::returnPressed, window1, [this] { add_event(); });
    // Digits only; the empty text passes, so Return still reaches the entry.
    frontdesk::refuse_control_characters(time_entry, &TavrinWindow::time_validate);
    QObject::connect(time_entry, &QLineEdit::textChanged, window1, [this] { set_time_lenght(); });

    // The event list: S/N, the hidden store id, the title and the minutes, ten
    // rows high, headings only, no scroll bars.
    auto* list = new frontdesk::FocusRowList(central);
    event_list = list;
    event_list->setObjectName("event_list");
    event_list->setColumnCount(4);
    event_list->setHeaderLabels({"S/N", QString(), "Event Title", "Time"});
    event_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    event_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    event_list->header()->setDefaultAlignment(Qt::AlignCenter);
    column_adjustment(event_list->header());
    event_list->setColumnWidth(0, 50);
    event_list->setColumnWidth(2, 250);
    event_list->setColumnWidth(3, 100);
    event_list->setColumnHidden(1, true);
    event_list->setFixedSize(50 + 250 + 100 + 2 * event_list->frameWidth(),
                             frontdesk::height_of_rows(event_list, 10));
    list->on_release = [this] { get_selected_row(); };
    list->on_double_click = [this](int y) { load_entries(y); };
    place(grid, event_list, 2, 0, {5, 0, 5, 0}, 6, 3);

    // The column of buttons.
    const QMargins button_spacing(0, 3, 0, 3);
    QPushButton* add_button = side_button("Add Event", central);
    place(grid, add_button, 2, 3, button_spacing);
    QPushButton* update_button = side_button("Update Event", central);
    place(grid, update_button, 4, 3, button_spacing);
    QPushButton* clear_button = side_button("Clear / New", central);
    place(grid, clear_button, 5, 3, button_spacing);
    start_button = side_button("Run Schedule", central);
    place(grid, start_button, 6, 3, button_spacing);
    impromptu_button = side_button("Impromptu", central);
    place(grid, impromptu_button, 7, 3, button_spacing);
    QPushButton* delete_button = side_button("Delete Event", central);
    place(grid, delete_button, 8, 3, button_spacing);
    QObject::connect(add_button, &QPushButton::clicked, window1, [this] { add_event(); });
    QObject::connect(update_button, &QPushButton::clicked, window1, [this] { update_event(); });
    QObject::connect(clear_button, &QPushButton::clicked, window1,
                     [this] { guarded([this] { clear_entries(); }); });
    QObject::connect(start_button, &QPushButton::clicked, window1,
                     [this] { guarded([this] { run_timer(); }); });
    QObject::connect(impromptu_button, &QPushButton::clicked, window1,
                     [this] { guarded([this] { run_impromptu(); }); });
    QObject::connect(delete_button, &QPushButton::clicked, window1, [this] { delete_event(); });
    // The rows keep their natural heights from the top; spare height stays below.
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 9, 0, 1, 4);
    window1->setCentralWidget(central);

    // 550 by 400, centred on the primary screen: fractional arithmetic, then
    // the fraction dropped toward zero.
    const int width = 550;
    const int height = 400;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    screen_width = screen.width();
    screen_height = screen.height();
    const int x = static_cast<int>(screen_width / 2.0 - width / 2.0);
    const int y = static_cast<int>(screen_height / 2.0 - height / 2.0);
    for (int column = 0; column < 4; ++column) grid->setColumnStretch(column, 1);
    set_colours(central, QColor("#383838"), central->palette().color(QPalette::WindowText));
    window1->setFixedSize(width, height);
    window1->move(x, y);

    window1->show();
    window1->close_handler = [this] { guarded([this] { destroy_window1(); }); };

    load_settings();
    view_events();
}

TavrinWindow::~TavrinWindow() = default;

QWidget* TavrinWindow::root_window() const { return window1; }

void TavrinWindow::guarded(const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& failure) {
        Prompter::instance().information(window1, "Error", QString::fromUtf8(failure.what()));
    }
}

void TavrinWindow::run_button_state(const QString& button_state) {
    const bool enabled = button_state != "disabled";
    start_button->setEnabled(enabled);
    impromptu_button->setEnabled(enabled);
}

void TavrinWindow::column_adjustment(QHeaderView* header) {
    header->setSectionResizeMode(QHeaderView::Fixed);  // also the mode of sections added later
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    header->setSectionsClickable(false);
}

std::array<QString*, setting::count> TavrinWindow::settings_attributes() {
    return {&selected_theme, &timer_foreground, &selected_font, &selected_labels,
            &selected_mode,  &time_up_text,     &flash_time_up, &enable_sound,
            &sound_begins,   &extend_screen,    &time_up_sign};
}

void TavrinWindow::load_settings() {
    const QList<SettingsRow> rows = tavrindb->view_settings();
    const std::array<QString*, setting::count> attributes = settings_attributes();
    for (int position = 0; position < setting::count; ++position) {
        if (position >= rows.size())
            throw std::runtime_error(
                "The settings table of the database \"" + tavrindb->database_path().string() + "\" holds " +
                std::to_string(rows.size()) + " rows; the program needs eleven" + TavrinDb::what_to_do);
        *attributes[position] = rows.at(position).settings_val;
    }
    sound_begins_to_int();
}
