// The Settings window: its grid of labelled rows, the preselection of its
// drop-down lists and the font list's first-letter jump.
#include "frontdesk/settings_window.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>
#include <functional>
#include <utility>

#include "frontdesk/character_width.h"
#include "frontdesk/entry_limit.h"
#include "frontdesk/frontdesk.h"
#include "frontdesk/root_window.h"
#include "frontdesk/tavrin_window.h"
#include "platform/font_families.h"
#include "timerkit/settings_table.h"

namespace {

constexpr int window_width = 350;
constexpr int window_height = 420;

// The Settings window's close box runs `handler`, which closes the window
// itself or keeps it open. Escape does not come here: the dialog's own Escape
// handling closes it without a close event.
class CloseBox final : public QObject {
  public:
    CloseBox(QDialog* window, std::function<void()> handler) : QObject(window), handler_(std::move(handler)) {
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != parent() || event->type() != QEvent::Close) return false;
        event->ignore();
        handler_();
        return true;
    }

  private:
    std::function<void()> handler_;
};

// A read-only drop-down list whose setting changes only when a value is
// chosen from the opened list. Closed, the keys that would step through the
// values (the arrows, Page Up and Down, Home, End) open it instead, and a key
// that types a visible character goes no further than `on_text` (the font
// list's first-letter jump), since the list's own keyboard search would
// choose a value as if the operator had picked it. The other keys (Space,
// Escape, Tab) keep their usual meaning; the mouse wheel still steps.
class ChoiceList final : public QComboBox {
  public:
    ChoiceList(QWidget* parent, std::function<void(const QString&)> on_text)
        : QComboBox(parent), on_text_(std::move(on_text)) {}

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        const QString text = event->text();
        if (on_text_) on_text_(text);
        switch (event->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
            case Qt::Key_Home:
            case Qt::Key_End:
                event->accept();
                showPopup();
                return;
            default:
                break;
        }
        if (!text.isEmpty() && text.at(0).isPrint() && text != QLatin1String(" ")) {
            event->accept();
            return;
        }
        QComboBox::keyPressEvent(event);
    }

  private:
    std::function<void(const QString&)> on_text_;
};

// The grid of the window. Each cell holds its widget padded by padx and pady
// on both sides; labels stand against the left edge of their cell, controls in
// its middle. Columns 0 to 3 share the spare width equally, over what columns
// 1 and 2 need; rows keep their natural height from the top down.
class SettingsGrid {
  public:
    explicit SettingsGrid(QWidget* window) : window_(window), grid_(new QGridLayout(window)) {
        grid_->setContentsMargins(0, 0, 0, 0);
        grid_->setSpacing(0);
    }

    void label(const QString& text, int row) {
        auto* label = new QLabel(text, window_);
        label->setTextFormat(Qt::PlainText);
        place(label, row, 1, 0, 5, Qt::AlignLeft | Qt::AlignVCenter);
    }

    void control(QWidget* widget, int row, int column, int padx, int pady) {
        place(widget, row, column, padx, pady, Qt::AlignCenter);
    }

    // Shares out the width once every row is in.
    void finish(int last_row) {
        grid_->setRowStretch(last_row + 1, 1);
        const int spare = std::max(0, window_width - natural_width_[1] - natural_width_[2]) / 4;
        for (int column = 0; column < 4; ++column) {
            grid_->setColumnStretch(column, 1);
            grid_->setColumnMinimumWidth(column, natural_width_[column] + spare);
        }
    }

  private:
    void place(QWidget* widget, int row, int column, int padx, int pady, Qt::Alignment alignment) {
        auto* cell = new QWidget(window_);
        auto* layout = new QHBoxLayout(cell);
        layout->setContentsMargins(padx, pady, padx, pady);
        layout->addWidget(widget, 0, alignment);
        grid_->addWidget(cell, row, column);
        natural_width_[column] = std::max(natural_width_[column], cell->sizeHint().width());
    }

    QWidget* window_;
    QGridLayout* grid_;
    int natural_width_[4] = {0, 0, 0, 0};
};

// The toolkit's usual width of a list, whatever its options: room for twenty
// average characters beside the arrow.
int twenty_characters_wide(QComboBox* box) {
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = false;
    option.frame = true;
    const QFontMetrics metrics = box->fontMetrics();
    const QSize text(20 * metrics.horizontalAdvance(QLatin1Char('0')), metrics.height());
    return box->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, box).width();
}

QPushButton* dialog_button(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(text);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

// The eight drop-down lists: the control, its options, the setting it is
// preselected from and its selection handler, in the window's row order.
struct SettingsWindow::SettingsList {
    QPointer<QComboBox> SettingsWindow::*box;
    QStringList SettingsWindow::*options;
    setting::Position position;
    void (SettingsWindow::*handler)();
    const char* name;
    const char* label;
    int row;
    int pady;
};

std::span<const SettingsWindow::SettingsList> SettingsWindow::settings_lists() {
    static const SettingsList lists[] = {
        {&SettingsWindow::font_options_box_, &SettingsWindow::available_system_fonts_, setting::selected_font,
         &SettingsWindow::font_setting, "font_options_box", "Choose Font:", 2, 0},
        {&SettingsWindow::labels_option_list_, &SettingsWindow::labels_option_display_options_,
         setting::selected_labels, &SettingsWindow::labels_option_setting, "labels_option_list",
         "Timer Display:", 3, 0},
        {&SettingsWindow::mode_option_list_, &SettingsWindow::mode_option_display_options_,
         setting::selected_mode, &SettingsWindow::mode_option_setting, "mode_option_list", "Timer mode:", 4,
         0},
        {&SettingsWindow::flash_time_up_list_, &SettingsWindow::flash_time_up_options_,
         setting::flash_time_up, &SettingsWindow::flash_time_up_setting, "flash_time_up_list",
         "Flash 'Time Up':", 6, 5},
        {&SettingsWindow::time_up_sign_list_, &SettingsWindow::time_up_sign_options_, setting::time_up_sign,
         &SettingsWindow::time_up_sign_setting, "time_up_sign_list", "'Time Up' Sign:", 7, 5},
        {&SettingsWindow::enable_sound_list_, &SettingsWindow::enable_sound_options_, setting::enable_sound,
         &SettingsWindow::enable_sound_setting, "enable_sound_list", "Select Sound:", 8, 5},
        {&SettingsWindow::sound_begins_list_, &SettingsWindow::sound_begins_options_, setting::sound_begins,
         &SettingsWindow::sound_begins_setting, "sound_begins_list", "Sound For:", 9, 5},
        {&SettingsWindow::extend_screen_list_, &SettingsWindow::extend_screen_options_,
         setting::extend_screen, &SettingsWindow::extend_screen_setting, "extend_screen_list",
         "Extend Screen:", 10, 5},
    };
    return lists;
}

void SettingsWindow::tavrin_settings() {
    QDialog* window = main_window_.make_dialog("Settings", window_width, window_height);
    settings_window_ = window;
    window->setObjectName("settings_window");

    for (const SettingsList& list : settings_lists())
        if (const auto options = setting::describe(list.position).options) this->*list.options = options();
    available_system_fonts_ = FontFamilies::instance().families();
    std::sort(available_system_fonts_.begin(), available_system_fonts_.end());

    SettingsGrid grid(window);

    grid.label("Choose Theme:", 1);
    theme_options_button_ = dialog_button("Click to change", window);
    theme_options_button_->setObjectName("theme_options_button");
    QObject::connect(theme_options_button_, &QPushButton::clicked, window, [this] { theme_setting(); });
    grid.control(theme_options_button_, 1, 2, 0, 5);
    theme_button_set_up();

    const auto build_list = [this, window, &grid](const SettingsList& list) {
        grid.label(list.label, list.row);
        std::function<void(const QString&)> on_text;
        if (list.box == &SettingsWindow::font_options_box_)
            on_text = [this](const QString& text) { find_in_font(text); };
        QComboBox* box = new ChoiceList(window, std::move(on_text));
        this->*list.box = box;
        box->setObjectName(QString::fromLatin1(list.name));
        box->setFixedWidth(twenty_characters_wide(box));
        const auto handler = list.handler;
        QObject::connect(box, &QComboBox::activated, window, [this, handler] { (this->*handler)(); });
        {
            const QSignalBlocker blocker(box);
            box->addItems(this->*list.options);
            box->setCurrentIndex(-1);
        }
        grid.control(box, list.row, 2, 0, list.pady);
    };
    // Rows 2 to 4, the time-up text in row 5, then rows 6 to 10.
    for (int list = 0; list < 3; ++list) build_list(settings_lists()[list]);

    grid.label("'Time Up' Text:", 5);
    time_up_text_option_ = new QLineEdit(window);
    time_up_text_option_->setObjectName("time_up_text_option");
    // 23 average characters wide, and its frame.
    time_up_text_option_->setFixedWidth(frontdesk::width_in_characters(time_up_text_option_, 23, 8));
    frontdesk::refuse_control_characters(time_up_text_option_);
    QObject::connect(time_up_text_option_, &QLineEdit::textChanged, window, [this] { set_time_up_lenght(); });
    frontdesk::show_stored_text(time_up_text_option_, main_window_.settings().time_up_text);
    grid.control(time_up_text_option_, 5, 2, 0, 5);

    for (int list = 3; list < 8; ++list) build_list(settings_lists()[list]);
    select_settings_lists();

    QPushButton* back = dialog_button("Back", window);
    QObject::connect(back, &QPushButton::clicked, window, [this] { destroy_settings_window(); });
    grid.control(back, 11, 1, 10, 10);
    QPushButton* restore = dialog_button("Restore Defaults", window);
    QObject::connect(restore, &QPushButton::clicked, window, [this] { restore_default_settings(); });
    grid.control(restore, 11, 2, 0, 10);
    grid.finish(11);

    new CloseBox(window, [this] { destroy_settings_window(); });
    window->show();
    window->activateWindow();
}

void SettingsWindow::select_settings_lists() {
    for (const SettingsList& list : settings_lists()) {
        QComboBox* box = this->*list.box;
        const QStringList& options = this->*list.options;
        const QString& value = main_window_.settings().*setting::describe(list.position).field;
        const QSignalBlocker blocker(box);
        for (int position = 0; position < options.size(); ++position)
            if (options.at(position) == value) box->setCurrentIndex(position);
    }
}

void SettingsWindow::find_in_font(const QString& key_text) {
    const QString key_pressed = key_text.toUpper();
    // A containment test: the empty text of a key that types nothing passes,
    // and then matches no font below.
    if (!QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ").contains(key_pressed)) return;
    for (int position = 0; position < available_system_fonts_.size(); ++position) {
        const QString& name = available_system_fonts_.at(position);
        if (!name.isEmpty() && QStringView(name).left(1) == key_pressed) {
            const QSignalBlocker blocker(font_options_box_.data());
            font_options_box_->setCurrentIndex(position);
            return;
        }
    }
}

void SettingsWindow::close_settings_window() {
    // Hidden and deleted directly: this also runs inside the close box's
    // event, where closing the window again would be refused.
    if (!settings_window_) return;
    settings_window_->hide();
    settings_window_->deleteLater();
}

void TavrinWindow::tavrin_settings() { settings_dialog_->tavrin_settings(); }
