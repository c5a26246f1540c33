#include "frontdesk/tavrin_window.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTreeWidget>
#include <stdexcept>

#include "frontdesk/frontdesk.h"
#include "frontdesk/root_window.h"
#include "platform/prompter.h"

namespace {

QLabel* entry_label(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, QColor("#BEBEBE"));
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

QPushButton* side_button(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(text);
    button->setAutoDefault(false);
    // A themed button 12 characters wide.
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 12 + 16);
    return button;
}

}  // namespace

TavrinWindow::TavrinWindow(RootWindow* window) : window1(window) {
    window1->hide();

    const QString icon_file = QString::fromLatin1(frontdesk::file1);
    QIcon icon(icon_file);
    if (!QFile::exists(icon_file) || icon.isNull())
        throw std::runtime_error("The icon file \"logo.ico\" is missing from the program folder");
    window1->setWindowTitle(QString::fromLatin1(frontdesk::APP_NAME));
    window1->setWindowIcon(icon);

    selected_row.reset();
    selected_category = "uncategorized";

    // Ctrl+S and Ctrl+O, with or without Shift; the menu entries show the texts only.
    for (const QKeySequence& keys : {QKeySequence("Ctrl+S"), QKeySequence("Ctrl+Shift+S")})
        QObject::connect(new QShortcut(keys, window1), &QShortcut::activated, window1,
                         [this] { save_schedule_window(); });
    for (const QKeySequence& keys : {QKeySequence("Ctrl+O"), QKeySequence("Ctrl+Shift+O")})
        QObject::connect(new QShortcut(keys, window1), &QShortcut::activated, window1, [this] { open_schedule(); });

    QMenuBar* menubar = window1->menuBar();
    QMenu* file_menu = new QMenu("&File", menubar);
    QMenu* help_menu = new QMenu("&Help", menubar);
    QMenu* tools_menu = new QMenu("&Tools", menubar);
    auto entry = [this](QMenu* menu, const QString& text, const QString& accelerator, void (TavrinWindow::*command)()) {
        QAction* action = menu->addAction(text + (accelerator.isEmpty() ? QString() : "\t" + accelerator));
        action->setObjectName(QString(text).remove('&'));
        QObject::connect(action, &QAction::triggered, window1, [this, command] { (this->*command)(); });
    };
    entry(file_menu, "&Open Schedule", "Ctrl+O", &TavrinWindow::open_schedule);
    file_menu->addSeparator();
    entry(file_menu, "&Save Schedule", "Ctrl+S", &TavrinWindow::save_schedule_window);
    file_menu->addSeparator();
    entry(file_menu, "&Exit", QString(), &TavrinWindow::destroy_window1);
    entry(help_menu, "A&bout", QString(), &TavrinWindow::about_tavrin);
    entry(help_menu, "&Documentation", QString(), &TavrinWindow::help_url);
    entry(tools_menu, "&Analysis", QString(), &TavrinWindow::tavrin_analysis);
    menubar->addMenu(file_menu);
    QAction* settings = menubar->addAction("&Settings");
    settings->setObjectName("Settings");
    QObject::connect(settings, &QAction::triggered, window1, [this] { tavrin_settings(); });
    menubar->addMenu(tools_menu);
    menubar->addMenu(help_menu);

    auto* central = new QWidget(window1);
    auto* grid = new QGridLayout(central);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    QLabel* title_label = entry_label("ENTER TITLE:", central);
    grid->addWidget(title_label, 0, 0, Qt::AlignCenter);
    title_entry = new QLineEdit(central);
    title_entry->setObjectName("title_entry");
    QObject::connect(title_entry, &QLineEdit::textChanged, window1, [this] { set_title_lenght(); });
    grid->addWidget(title_entry, 0, 1, Qt::AlignCenter);
    QLabel* time_label = entry_label("ENTER TIME(mins):", central);
    grid->addWidget(time_label, 0, 2, Qt::AlignCenter);
    time_entry = new QLineEdit(central);
    time_entry->setObjectName("time_entry");
    QObject::connect(time_entry, &QLineEdit::returnPressed, window1, [this] { add_event(); });
    QObject::connect(time_entry, &QLineEdit::textChanged, window1, [this] { set_time_lenght(); });
    grid->addWidget(time_entry, 0, 3, Qt::AlignCenter);
    grid->setRowMinimumHeight(0, 30 + 10 + 20);

    event_list = new QTreeWidget(central);
    event_list->setObjectName("event_list");
    event_list->setColumnCount(4);
    event_list->setHeaderLabels({"S/N", QString(), "Event Title", "Time"});
    event_list->setRootIsDecorated(false);
    event_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    event_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QHeaderView* header = event_list->header();
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    header->setSectionsClickable(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setDefaultAlignment(Qt::AlignCenter);
    event_list->setColumnWidth(0, 50);
    event_list->setColumnWidth(2, 250);
    event_list->setColumnWidth(3, 100);
    event_list->setColumnHidden(1, true);
    event_list->setFixedWidth(50 + 250 + 100 + 2 * event_list->frameWidth());
    grid->addWidget(event_list, 2, 0, 6, 3, Qt::AlignCenter);

    QPushButton* add_button = side_button("Add Event", central);
    grid->addWidget(add_button, 2, 3, Qt::AlignCenter);
    QPushButton* update_button = side_button("Update Event", central);
    grid->addWidget(update_button, 4, 3, Qt::AlignCenter);
    QPushButton* clear_button = side_button("Clear / New", central);
    grid->addWidget(clear_button, 5, 3, Qt::AlignCenter);
    start_button = side_button("Run Schedule", central);
    grid->addWidget(start_button, 6, 3, Qt::AlignCenter);
    impromptu_button = side_button("Impromptu", central);
    grid->addWidget(impromptu_button, 7, 3, Qt::AlignCenter);
    QPushButton* delete_button = side_button("Delete Event", central);
    grid->addWidget(delete_button, 8, 3, Qt::AlignCenter);
    QObject::connect(add_button, &QPushButton::clicked, window1, [this] { add_event(); });
    QObject::connect(update_button, &QPushButton::clicked, window1, [this] { update_event(); });
    QObject::connect(clear_button, &QPushButton::clicked, window1, [this] { clear_entries(); });
    QObject::connect(start_button, &QPushButton::clicked, window1, [this] { run_timer(); });
    QObject::connect(impromptu_button, &QPushButton::clicked, window1, [this] { run_impromptu(); });
    QObject::connect(delete_button, &QPushButton::clicked, window1, [this] { delete_event(); });
    for (int column = 0; column < 4; ++column) grid->setColumnStretch(column, 1);
    window1->setCentralWidget(central);

    const int width = 550;
    const int height = 400;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    screen_width = screen.width();
    screen_height = screen.height();
    // Fractional arithmetic, then the fraction dropped toward zero.
    const int x = static_cast<int>(screen_width / 2.0 - width / 2.0);
    const int y = static_cast<int>(screen_height / 2.0 - height / 2.0);
    window1->setAutoFillBackground(true);
    central->setStyleSheet("QWidget#central { background: #383838; }");
    central->setObjectName("central");
    window1->setFixedSize(width, height);
    window1->move(x, y);

    window1->show();
    window1->close_handler = [this] { destroy_window1(); };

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

void TavrinWindow::load_settings() {
    const QList<SettingsRow> rows = frontdesk::tavrindb->view_settings();
    QString* const attributes[] = {&selected_theme, &timer_foreground, &selected_font,  &selected_labels,
                                   &selected_mode,  &time_up_text,     &flash_time_up,  &enable_sound,
                                   &sound_begins,   &extend_screen,    &time_up_sign};
    for (int position = 0; position < 11; ++position) {
        if (position >= rows.size())
            throw std::runtime_error("The settings table holds " + std::to_string(rows.size()) +
                                     " rows; the program needs eleven");
        *attributes[position] = rows.at(position).settings_val;
    }
    sound_begins_to_int();
}
