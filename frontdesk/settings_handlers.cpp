// The handlers of the Settings window: each choice becomes the main window's
// setting and is stored at once; the time-up text is committed on closing.
#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <functional>
#include <optional>

#include "frontdesk/entry_limit.h"
#include "frontdesk/frontdesk.h"
#include "frontdesk/settings_window.h"
#include "frontdesk/tavrin_window.h"
#include "timerkit/timer_steps.h"
#include "tavrin_db/tavrin_db.h"
#include "timerkit/settings_table.h"

namespace {

// The most characters (code points) the time-up entry keeps.
constexpr int time_up_text_limit = 13;

}  // namespace

SettingsWindow::SettingsWindow(TavrinWindow& main_window, TavrinDb& store)
    : main_window_(main_window), tavrindb_(store) {}

void SettingsWindow::store_choice(const QComboBox* box, setting::Position position,
                                  const std::function<void()>& extra_step) {
    main_window_.guarded([&] {
        main_window_.set_setting(setting::describe(position).field, box->currentText());
        if (extra_step) extra_step();
        store_setting(position);
    });
}

void SettingsWindow::store_setting(setting::Position position) {
    const setting::Description& stored = setting::describe(position);
    tavrindb_.update_settings(QString::fromLatin1(stored.key), main_window_.settings().*stored.field);
}

void SettingsWindow::font_setting() { store_choice(font_options_box_, setting::selected_font); }

void SettingsWindow::labels_option_setting() { store_choice(labels_option_list_, setting::selected_labels); }

void SettingsWindow::mode_option_setting() { store_choice(mode_option_list_, setting::selected_mode); }

void SettingsWindow::flash_time_up_setting() { store_choice(flash_time_up_list_, setting::flash_time_up); }

void SettingsWindow::time_up_sign_setting() { store_choice(time_up_sign_list_, setting::time_up_sign); }

void SettingsWindow::enable_sound_setting() {
    // The preview: the chosen sound once, replacing one still sounding; "None"
    // starts nothing and stops nothing.
    store_choice(enable_sound_list_, setting::enable_sound,
                 [this] { timerkit::play_sound(main_window_.settings().enable_sound); });
}

void SettingsWindow::sound_begins_setting() {
    store_choice(sound_begins_list_, setting::sound_begins, [this] { main_window_.sound_begins_to_int(); });
}

void SettingsWindow::extend_screen_setting() { store_choice(extend_screen_list_, setting::extend_screen); }

void TavrinWindow::sound_begins_to_int() {
    settings_.sound_begins_int = setting::lead_time_seconds(settings_.sound_begins);
}

void SettingsWindow::set_time_up_lenght() {
    frontdesk::limit_length(time_up_text_option_, time_up_text_limit);
}

void SettingsWindow::time_up_text_setting() {
    QString text = time_up_text_option_->text().toUpper();
    if (text.isEmpty()) text = setting::empty_time_up_text;
    main_window_.set_setting(&MainSettings::time_up_text, text);
    store_setting(setting::time_up_text);
}

void SettingsWindow::destroy_settings_window() {
    // A failed commit keeps the window open; `time_up_text` already holds the
    // new text, so a second "Back" closes it.
    main_window_.guarded([this] {
        if (time_up_text_option_->text().toUpper() != main_window_.settings().time_up_text)
            time_up_text_setting();
        close_settings_window();
    });
}
