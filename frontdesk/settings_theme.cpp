// The theme colour, the text colour that follows from it, and the restoring of
// the default settings.
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include "frontdesk/frontdesk.h"
#include "frontdesk/tavrin_window.h"
#include "platform/colour_chooser.h"

namespace {

// The eleven settings in store order, with the values "Restore Defaults" gives them.
struct DefaultSetting {
    const char* key;
    QString TavrinWindow::*attribute;
    const char* value;
};

const DefaultSetting default_settings[] = {
    {"selected_theme", &TavrinWindow::selected_theme, "#000000"},
    {"timer_foreground", &TavrinWindow::timer_foreground, "#FFFFFF"},
    {"selected_font", &TavrinWindow::selected_font, "Times New Roman"},
    {"selected_labels", &TavrinWindow::selected_labels, "Title, Time, Next"},
    {"selected_mode", &TavrinWindow::selected_mode, "Count Down"},
    {"time_up_text", &TavrinWindow::time_up_text, "Time Up"},
    {"flash_time_up", &TavrinWindow::flash_time_up, "No"},
    {"enable_sound", &TavrinWindow::enable_sound, "None"},
    {"sound_begins", &TavrinWindow::sound_begins, "Last 10 Seconds"},
    {"extend_screen", &TavrinWindow::extend_screen, "disable"},
    {"time_up_sign", &TavrinWindow::time_up_sign, "+"},
};

}  // namespace

bool TavrinWindow::is_theme_colour(const QString& theme) {
    static const QRegularExpression colour(QStringLiteral("\\A#[0-9A-Fa-f]{6}\\z"));
    return colour.match(theme).hasMatch();
}

QString TavrinWindow::foreground_for(const QString& theme) {
    const auto component = [&theme](int first) { return theme.mid(first, 2).toInt(nullptr, 16); };
    // brightness = (299 red + 587 green + 114 blue) / 1000, compared with 124
    // exactly: in thousandths no fraction is lost.
    const int brightness_thousandths = 299 * component(1) + 587 * component(3) + 114 * component(5);
    return brightness_thousandths >= 124 * 1000 ? QStringLiteral("#000000") : QStringLiteral("#FFFFFF");
}

void TavrinWindow::theme_button_set_up() {
    // A missing theme, or one that is not a colour, is black in memory; the
    // store keeps what it holds until a colour is stored.
    if (!is_theme_colour(selected_theme)) selected_theme = QStringLiteral("#000000");
    timer_foreground = foreground_for(selected_theme);
    // Both colours are checked "#rrggbb" texts by now.
    theme_options_button->setStyleSheet(
        QStringLiteral(
            "QPushButton { background-color: %1; color: %2; border: 2px outset #A0A0A0; padding: 4px 8px; }")
            .arg(selected_theme, timer_foreground));
}

void TavrinWindow::theme_setting() {
    guarded([this] {
        const std::optional<QString> select_color = ColourChooser::instance().choose();
        if (select_color) selected_theme = *select_color;
        theme_button_set_up();
        frontdesk::tavrindb->update_settings("selected_theme", selected_theme);
        frontdesk::tavrindb->update_settings("timer_foreground", timer_foreground);
    });
}

void TavrinWindow::restore_default_settings() {
    guarded([this] {
        for (const DefaultSetting& setting : default_settings) {
            this->*setting.attribute = QString::fromLatin1(setting.value);
            if (setting.attribute == &TavrinWindow::sound_begins) sound_begins_to_int();
        }
        for (const DefaultSetting& setting : default_settings)
            frontdesk::tavrindb->update_settings(QString::fromLatin1(setting.key), this->*setting.attribute);
        theme_button_set_up();
        select_settings_lists();
        time_up_text_option->setText(time_up_text);
    });
}
