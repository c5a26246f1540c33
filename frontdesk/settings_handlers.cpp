// The handlers of the Settings window: each choice becomes the main window's
// setting and is stored at once; the time-up text is committed on closing.
#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <functional>
#include <optional>

#include "frontdesk/frontdesk.h"
#include "frontdesk/tavrin_window.h"
#include "platform/entry_limit.h"
#include "platform/sound_player.h"
#include "timerkit/settings_table.h"

namespace {

// The most characters (code points) the time-up entry keeps.
constexpr int time_up_text_limit = 13;

// The attribute takes the list's shown text, then the store gets it.
void store_choice(TavrinWindow& window, const QComboBox* box, QString& attribute, const char* key,
                  const std::function<void()>& extra_step = {}) {
    window.guarded([&] {
        attribute = box->currentText();
        if (extra_step) extra_step();
        window.tavrindb->update_settings(QString::fromLatin1(key), attribute);
    });
}

}  // namespace

void TavrinWindow::font_setting() { store_choice(*this, font_options_box, selected_font, "selected_font"); }

void TavrinWindow::labels_option_setting() {
    store_choice(*this, labels_option_list, selected_labels, "selected_labels");
}

void TavrinWindow::mode_option_setting() {
    store_choice(*this, mode_option_list, selected_mode, "selected_mode");
}

void TavrinWindow::flash_time_up_setting() {
    store_choice(*this, flash_time_up_list, flash_time_up, "flash_time_up");
}

void TavrinWindow::time_up_sign_setting() {
    store_choice(*this, time_up_sign_list, time_up_sign, "time_up_sign");
}

void TavrinWindow::enable_sound_setting() {
    // The preview: the chosen sound once, replacing one still sounding; "None"
    // starts nothing and stops nothing.
    store_choice(*this, enable_sound_list, enable_sound, "enable_sound", [this] {
        if (const std::optional<QString> file = sound_file_for(enable_sound))
            SoundPlayer::instance().play(*file);
    });
}

void TavrinWindow::sound_begins_setting() {
    store_choice(*this, sound_begins_list, sound_begins, "sound_begins", [this] { sound_begins_to_int(); });
}

void TavrinWindow::extend_screen_setting() {
    store_choice(*this, extend_screen_list, extend_screen, "extend_screen");
}

void TavrinWindow::sound_begins_to_int() {
    sound_begins_int = setting::lead_time_seconds(sound_begins);
}

void TavrinWindow::set_time_up_lenght() { platform::limit_length(time_up_text_option, time_up_text_limit); }

void TavrinWindow::time_up_text_setting() {
    time_up_text = time_up_text_option->text().toUpper();
    if (time_up_text.isEmpty()) time_up_text = setting::empty_time_up_text;
    tavrindb->update_settings("time_up_text", time_up_text);
}

void TavrinWindow::destroy_settings_window() {
    // A failed commit keeps the window open; `time_up_text` already holds the
    // new text, so a second "Back" closes it.
    guarded([this] {
        if (time_up_text_option->text().toUpper() != time_up_text) time_up_text_setting();
        close_settings_window();
    });
}
