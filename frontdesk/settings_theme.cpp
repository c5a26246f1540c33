// The theme colour, the text colour that follows from it, and the restoring of
// the default settings.
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <array>

#include "frontdesk/frontdesk.h"
#include "frontdesk/settings_window.h"
#include "frontdesk/tavrin_window.h"
#include "platform/colour_chooser.h"
#include "tavrin_db/tavrin_db.h"
#include "timerkit/settings_table.h"

bool TavrinWindow::is_theme_colour(const QString& theme) {
    static const QRegularExpression colour(QStringLiteral("\\A#[0-9A-Fa-f]{6}\\z"));
    return colour.match(theme).hasMatch();
}

QString TavrinWindow::foreground_for(const QString& theme) {
    const auto component = [&theme](int first) { return theme.mid(first, 2).toInt(nullptr, 16); };
    // brightness = (299 red + 587 green + 114 blue) / 1000, compared with 124
    // exactly: in thousandths no fraction is lost.
    const int brightness_thousandths = 299 * component(1) + 587 * component(3) + 114 * component(5);
    return brightness_thousandths >= 124 * 1000 ? QString(setting::black) : QString(setting::white);
}

void SettingsWindow::theme_button_set_up() {
    // A missing theme, or one that is not a colour, is black in memory; the
    // store keeps what it holds until a colour is stored.
    if (!TavrinWindow::is_theme_colour(main_window_.settings().selected_theme))
        main_window_.set_setting(&MainSettings::selected_theme, setting::black);
    main_window_.set_setting(&MainSettings::timer_foreground,
                             TavrinWindow::foreground_for(main_window_.settings().selected_theme));
    // Both colours are checked "#rrggbb" texts by now.
    theme_options_button_->setStyleSheet(
        QStringLiteral(
            "QPushButton { background-color: %1; color: %2; border: 2px outset #A0A0A0; padding: 4px 8px; }")
            .arg(main_window_.settings().selected_theme, main_window_.settings().timer_foreground));
}

void SettingsWindow::theme_setting() {
    main_window_.guarded([this] {
        const std::optional<QString> select_color = ColourChooser::instance().choose();
        stored_or_undone([&] {
            if (select_color) main_window_.set_setting(&MainSettings::selected_theme, *select_color);
            theme_button_set_up();
            // Both colours or neither: a text colour stored without its theme
            // would not follow from it.
            tavrindb_.update_settings_all(
                {stored_pair(setting::selected_theme), stored_pair(setting::timer_foreground)});
        });
    });
}

void SettingsWindow::restore_default_settings() {
    main_window_.guarded([this] {
        // Every setting of the table stored or none, in memory as in the store.
        stored_or_undone([this] {
            QList<std::pair<QString, QString>> values;
            for (const setting::Description& each : setting::table) {
                main_window_.set_setting(each.field, each.default_value);
                values.append({QString::fromLatin1(each.key), main_window_.settings().*each.field});
            }
            main_window_.sound_begins_to_int();
            tavrindb_.update_settings_all(values);
        });
        theme_button_set_up();
        select_settings_lists(Unmatched::kept);
        time_up_text_option_->setText(main_window_.settings().time_up_text);
    });
}
