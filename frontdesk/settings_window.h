// The Settings window: one drop-down list, button or entry per setting, each
// choice kept as the main window's setting and stored at once; the time-up
// text is committed when the window is closed with "Back" or its close box.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <span>
#include <utility>

#include "timerkit/settings_table.h"

class TavrinDb;
class TavrinWindow;

class SettingsWindow {
  public:
    SettingsWindow(TavrinWindow& main_window, TavrinDb& store);

    // Builds the window anew, each list showing the main window's setting.
    void tavrin_settings();
    // The first-letter jump of the font list, given the text the key types.
    void find_in_font(const QString& key_text);
    // What a list whose setting equals none of its options shows.
    enum class Unmatched {
        kept,    // what it showed before
        emptied  // nothing, as when the window opens on such a setting
    };
    // Makes each list show the option equal to its setting (the last equal
    // one), and a list with no equal option as `unmatched` says. Raises no
    // selection event and stores nothing.
    void select_settings_lists(Unmatched unmatched);
    // Closes the Settings window without committing anything.
    void close_settings_window();

    void set_time_up_lenght();  // the name is kept as it is
    void time_up_text_setting();
    void destroy_settings_window();

    void theme_button_set_up();
    void theme_setting();
    void restore_default_settings();

    // The window and its controls while it is open; null once it has closed.
    // The drop-down lists' shown texts are their text variables (`font_value`,
    // ...); the time-up entry's text is the variable `time_up_text_option`.
    QDialog* settings_window() const { return settings_window_; }
    QPushButton* theme_options_button() const { return theme_options_button_; }
    QLineEdit* time_up_text_option() const { return time_up_text_option_; }
    // The drop-down list of a setting; null for a setting that has none.
    QComboBox* settings_list(setting::Position position) const { return lists_[index(position)]; }
    // The font list's options: the system's families, sorted at the last opening.
    const QStringList& available_system_fonts() const { return options_[index(setting::selected_font)]; }
    // The lists by the names they go by; a list added later needs no name here.
    QComboBox* font_options_box() const { return settings_list(setting::selected_font); }
    QComboBox* labels_option_list() const { return settings_list(setting::selected_labels); }
    QComboBox* mode_option_list() const { return settings_list(setting::selected_mode); }
    QComboBox* flash_time_up_list() const { return settings_list(setting::flash_time_up); }
    QComboBox* time_up_sign_list() const { return settings_list(setting::time_up_sign); }
    QComboBox* enable_sound_list() const { return settings_list(setting::enable_sound); }
    QComboBox* sound_begins_list() const { return settings_list(setting::sound_begins); }
    QComboBox* extend_screen_list() const { return settings_list(setting::extend_screen); }

  private:
    struct WindowRow;
    static std::span<const WindowRow> window_rows();
    static std::size_t index(setting::Position position) { return static_cast<std::size_t>(position); }
    // The handler of every list: the setting takes the list's shown text, the
    // row's extra step (if any) runs, then the store gets it.
    void store_choice(setting::Position position, void (SettingsWindow::*extra_step)());
    // The extra steps of two lists: the chosen sound's preview, and the lead
    // time's seconds.
    void play_chosen_sound();
    void lead_time_to_seconds();
    // Stores the main window's value of the setting under its key.
    void store_setting(setting::Position position);
    // The setting's key and the main window's value of it.
    std::pair<QString, QString> stored_pair(setting::Position position) const;
    // Runs `change`, which sets settings in memory and stores them. When the
    // store fails, every setting goes back to what it was and the window
    // shows it again before the failure goes on: no choice that the database
    // did not take holds, so the operator chooses it again.
    void stored_or_undone(const std::function<void()>& change);

    TavrinWindow& main_window_;
    TavrinDb& tavrindb_;
    QPointer<QDialog> settings_window_;
    QPointer<QPushButton> theme_options_button_;
    QPointer<QLineEdit> time_up_text_option_;
    // By setting position; the settings without a list keep a null list and
    // no options.
    std::array<QPointer<QComboBox>, setting::count> lists_;
    std::array<QStringList, setting::count> options_;
};
