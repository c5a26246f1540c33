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
#include "tavrin_db/tavrin_db.h"
#include "tavrin_db/template_copy.h"
#include "timerkit/settings_table.h"
#include "timerkit/timer_steps.h"

// The first-start copy refuses a template with fewer settings rows than it
// names; the store cannot see the settings table, so its number is held to
// the table's here.
static_assert(tavrin_db::template_settings_rows == setting::count,
              "template_settings_rows in tavrin_db/template_copy.h is not the number of settings");

namespace {

// The most characters (code points) the time-up entry keeps.
constexpr int time_up_text_limit = 13;

}  // namespace

SettingsWindow::SettingsWindow(TavrinWindow& main_window, TavrinDb& store)
    : main_window_(main_window), tavrindb_(store) {}

void SettingsWindow::stored_or_undone(const std::function<void()>& change) {
    const MainSettings before = main_window_.settings();
    try {
        change();
    } catch (...) {
        for (const setting::Description& each : setting::table)
            main_window_.set_setting(each.field, before.*each.field);
        main_window_.sound_begins_to_int();
        if (settings_window_) {
            theme_button_set_up();
            // What the store holds, shown as the opening shows it: a list
            // whose setting is none of its options (a stored font the system
            // lacks) shows nothing rather than the choice refused.
            select_settings_lists(Unmatched::emptied);
        }
        throw;
    }
}

void SettingsWindow::store_choice(setting::Position position, void (SettingsWindow::*extra_step)()) {
    main_window_.guarded([&] {
        stored_or_undone([&] {
            main_window_.set_setting(setting::describe(position).field,
                                     settings_list(position)->currentText());
            if (extra_step) (this->*extra_step)();
            store_setting(position);
        });
    });
}

std::pair<QString, QString> SettingsWindow::stored_pair(setting::Position position) const {
    const setting::Description& stored = setting::describe(position);
    return {QString::fromLatin1(stored.key), main_window_.settings().*stored.field};
}

void SettingsWindow::store_setting(setting::Position position) {
    const auto [key, value] = stored_pair(position);
    tavrindb_.update_settings(key, value);
}

void SettingsWindow::play_chosen_sound() {
    // The preview: the chosen sound once, replacing one still sounding; "None"
    // starts nothing and stops nothing.
    timerkit::play_sound(main_window_.settings().enable_sound);
}

void SettingsWindow::lead_time_to_seconds() { main_window_.sound_begins_to_int(); }

void TavrinWindow::sound_begins_to_int() {
    settings_.sound_begins_int = setting::lead_time_seconds(settings_.sound_begins);
}

void SettingsWindow::set_time_up_lenght() {
    frontdesk::limit_length(time_up_text_option_, time_up_text_limit);
}

void SettingsWindow::time_up_text_setting() {
    stored_or_undone([this] {
        QString text = time_up_text_option_->text().toUpper();
        if (text.isEmpty()) text = setting::empty_time_up_text;
        main_window_.set_setting(&MainSettings::time_up_text, text);
        store_setting(setting::time_up_text);
    });
}

void SettingsWindow::destroy_settings_window() {
    // A failed commit keeps the window open with the edited text, and
    // `time_up_text` as it was: a second "Back" tries again.
    main_window_.guarded([this] {
        if (time_up_text_option_->text().toUpper() != main_window_.settings().time_up_text)
            time_up_text_setting();
        close_settings_window();
    });
}
