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
#include <functional>
#include <span>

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
    // Makes each list show the option equal to its setting (the last equal
    // one); a list with no equal option keeps what it shows. Raises no
    // selection event and stores nothing.
    void select_settings_lists();
    // Closes the Settings window without committing anything.
    void close_settings_window();

    void font_setting();
    void labels_option_setting();
    void mode_option_setting();
    void flash_time_up_setting();
    void time_up_sign_setting();
    void enable_sound_setting();
    void sound_begins_setting();
    void extend_screen_setting();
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
    QComboBox* font_options_box() const { return font_options_box_; }
    QComboBox* labels_option_list() const { return labels_option_list_; }
    QComboBox* mode_option_list() const { return mode_option_list_; }
    QComboBox* flash_time_up_list() const { return flash_time_up_list_; }
    QComboBox* time_up_sign_list() const { return time_up_sign_list_; }
    QComboBox* enable_sound_list() const { return enable_sound_list_; }
    QComboBox* sound_begins_list() const { return sound_begins_list_; }
    QComboBox* extend_screen_list() const { return extend_screen_list_; }
    QLineEdit* time_up_text_option() const { return time_up_text_option_; }
    const QStringList& available_system_fonts() const { return available_system_fonts_; }

  private:
    struct SettingsList;
    static std::span<const SettingsList> settings_lists();
    // The setting takes the list's shown text, then the store gets it.
    void store_choice(const QComboBox* box, setting::Position position,
                      const std::function<void()>& extra_step = {});
    // Stores the main window's value of the setting under its key.
    void store_setting(setting::Position position);

    TavrinWindow& main_window_;
    TavrinDb& tavrindb_;
    QPointer<QDialog> settings_window_;
    QPointer<QPushButton> theme_options_button_;
    QPointer<QComboBox> font_options_box_;
    QPointer<QComboBox> labels_option_list_;
    QPointer<QComboBox> mode_option_list_;
    QPointer<QComboBox> flash_time_up_list_;
    QPointer<QComboBox> time_up_sign_list_;
    QPointer<QComboBox> enable_sound_list_;
    QPointer<QComboBox> sound_begins_list_;
    QPointer<QComboBox> extend_screen_list_;
    QPointer<QLineEdit> time_up_text_option_;
    QStringList available_system_fonts_;
    QStringList labels_option_display_options_;
    QStringList mode_option_display_options_;
    QStringList flash_time_up_options_;
    QStringList time_up_sign_options_;
    QStringList enable_sound_options_;
    QStringList sound_begins_options_;
    QStringList extend_screen_options_;
};
