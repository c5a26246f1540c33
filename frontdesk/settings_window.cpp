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
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>
#include <functional>
#include <utility>

#include "frontdesk/character_width.h"
#include "frontdesk/drop_down_list.h"
#include "frontdesk/entry_limit.h"
#include "frontdesk/frontdesk.h"
#include "frontdesk/labelled_field.h"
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
// Escape, Tab) keep their usual meaning; the mouse wheel chooses nothing.
class ChoiceList final : public frontdesk::DropDownList {
  public:
    ChoiceList(QWidget* parent, std::function<void(const QString&)> on_text)
        : DropDownList(parent), on_text_(std::move(on_text)) {}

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
        DropDownList::keyPressEvent(event);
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

    QLabel* label(const QString& text, int row) {
        auto* label = new QLabel(text, window_);
        label->setTextFormat(Qt::PlainText);
        place(label, row, 1, 0, 5, Qt::AlignLeft | Qt::AlignVCenter);
        return label;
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
    // The padding is the cell's layout, not a widget: every label and control
    // stays a child of the window itself, where a label finds its field.
    void place(QWidget* widget, int row, int column, int padx, int pady, Qt::Alignment alignment) {
        auto* cell = new QHBoxLayout;
        cell->setContentsMargins(padx, pady, padx, pady);
        cell->addWidget(widget, 0, alignment);
        grid_->addLayout(cell, row, column);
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

// The window's rows, top to bottom from row 1, and the row of "Back" and
// "Restore Defaults" below them: each the setting its control shows, its
// label, the kind and object name of the control, the control's vertical
// padding and, for a list, what a choice does besides storing it. A list's
// options are its setting's (the font list's, the system's font families).
struct SettingsWindow::WindowRow {
    enum class Control { colour_button, font_list, list, text_entry };
    setting::Position position;
    const char* label;
    Control control;
    const char* name;
    int pady;
    void (SettingsWindow::*extra_step)() = nullptr;

    bool is_list() const { return control == Control::font_list || control == Control::list; }
};

std::span<const SettingsWindow::WindowRow> SettingsWindow::window_rows() {
    using Control = WindowRow::Control;
    static const WindowRow rows[] = {
        {setting::selected_theme, "Choose Theme:", Control::colour_button, "theme_options_button", 5},
        {setting::selected_font, "Choose Font:", Control::font_list, "font_options_box", 0},
        {setting::selected_labels, "Timer Display:", Control::list, "labels_option_list", 0},
        {setting::selected_mode, "Timer mode:", Control::list, "mode_option_list", 0},
        {setting::time_up_text, "'Time Up' Text:", Control::text_entry, "time_up_text_option", 5},
        {setting::flash_time_up, "Flash 'Time Up':", Control::list, "flash_time_up_list", 5},
        {setting::time_up_sign, "'Time Up' Sign:", Control::list, "time_up_sign_list", 5},
        {setting::enable_sound, "Select Sound:", Control::list, "enable_sound_list", 5,
         &SettingsWindow::play_chosen_sound},
        {setting::sound_begins, "Sound For:", Control::list, "sound_begins_list", 5,
         &SettingsWindow::lead_time_to_seconds},
        {setting::extend_screen, "Extend Screen:", Control::list, "extend_screen_list", 5},
    };
    return rows;
}

void SettingsWindow::tavrin_settings() {
    using Control = WindowRow::Control;
    QDialog* window = main_window_.make_dialog("Settings", window_width, window_height);
    settings_window_ = window;
    window->setObjectName("settings_window");

    for (const WindowRow& row : window_rows()) {
        if (!row.is_list()) continue;
        QStringList& options = options_[index(row.position)];
        if (row.control == Control::font_list) {
            options = FontFamilies::instance().families();
            std::sort(options.begin(), options.end());
        } else {
            options = setting::describe(row.position).options();
        }
    }

    SettingsGrid grid(window);
    int grid_row = 0;
    for (const WindowRow& row : window_rows()) {
        QLabel* label = grid.label(row.label, ++grid_row);
        QWidget* control = nullptr;
        switch (row.control) {
            case Control::colour_button:
                theme_options_button_ = dialog_button("Click to change", window);
                theme_options_button_->setObjectName(QString::fromLatin1(row.name));
                QObject::connect(theme_options_button_, &QPushButton::clicked, window,
                                 [this] { theme_setting(); });
                control = theme_options_button_;
                break;
            case Control::font_list:
            case Control::list: {
                std::function<void(const QString&)> on_text;
                if (row.control == Control::font_list)
                    on_text = [this](const QString& text) { find_in_font(text); };
                QComboBox* box = new ChoiceList(window, std::move(on_text));
                lists_[index(row.position)] = box;
                box->setObjectName(QString::fromLatin1(row.name));
                box->setFixedWidth(twenty_characters_wide(box));
                // The selection event: the operator's choice from the opened
                // list. Setting the current option from here on raises only
                // the change of the value, which the list tells clients.
                QObject::connect(box, &QComboBox::activated, window,
                                 [this, &row] { store_choice(row.position, row.extra_step); });
                box->addItems(options_[index(row.position)]);
                box->setCurrentIndex(-1);
                control = box;
                break;
            }
            case Control::text_entry:
                time_up_text_option_ = new QLineEdit(window);
                time_up_text_option_->setObjectName(QString::fromLatin1(row.name));
                // 23 average characters wide, and its frame.
                time_up_text_option_->setFixedWidth(
                    frontdesk::width_in_characters(time_up_text_option_, 23, 8));
                frontdesk::refuse_control_characters(time_up_text_option_);
                QObject::connect(time_up_text_option_, &QLineEdit::textChanged, window,
                                 [this] { set_time_up_lenght(); });
                frontdesk::show_stored_text(time_up_text_option_, main_window_.settings().time_up_text);
                control = time_up_text_option_;
                break;
        }
        grid.control(control, grid_row, 2, 0, row.pady);
        frontdesk::label_field(label, control);
        if (row.control == Control::colour_button) theme_button_set_up();
    }
    select_settings_lists(Unmatched::emptied);

    const int buttons_row = grid_row + 1;
    QPushButton* back = dialog_button("Back", window);
    QObject::connect(back, &QPushButton::clicked, window, [this] { destroy_settings_window(); });
    grid.control(back, buttons_row, 1, 10, 10);
    QPushButton* restore = dialog_button("Restore Defaults", window);
    QObject::connect(restore, &QPushButton::clicked, window, [this] { restore_default_settings(); });
    grid.control(restore, buttons_row, 2, 0, 10);
    grid.finish(buttons_row);

    new CloseBox(window, [this] { destroy_settings_window(); });
    window->show();
    window->activateWindow();
}

void SettingsWindow::select_settings_lists(Unmatched unmatched) {
    for (const WindowRow& row : window_rows()) {
        if (!row.is_list()) continue;
        QComboBox* box = lists_[index(row.position)];
        const QStringList& options = options_[index(row.position)];
        const QString& value = main_window_.settings().*setting::describe(row.position).field;
        const qsizetype equal = options.lastIndexOf(value);
        if (equal >= 0)
            box->setCurrentIndex(static_cast<int>(equal));
        else if (unmatched == Unmatched::emptied)
            box->setCurrentIndex(-1);
    }
}

void SettingsWindow::find_in_font(const QString& key_text) {
    const QString key_pressed = key_text.toUpper();
    // A containment test: the empty text of a key that types nothing passes,
    // and then matches no font below.
    if (!QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ").contains(key_pressed)) return;
    const QStringList& fonts = available_system_fonts();
    for (int position = 0; position < fonts.size(); ++position) {
        const QString& name = fonts.at(position);
        if (!name.isEmpty() && QStringView(name).left(1) == key_pressed) {
            font_options_box()->setCurrentIndex(position);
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
