// The settings described once (store key and field, default, options), the
// MainSettings they fill, and the fixed texts the windows and both timers
// compare with.
#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <array>

namespace setting {

// Timer display.
inline constexpr QLatin1String title_time_next{"Title, Time, Next"};
inline constexpr QLatin1String title_and_time{"Title and Time"};
inline constexpr QLatin1String time_and_next{"Time and Next"};
inline constexpr QLatin1String time_only{"Time Only - Fullscreen"};
// Timer mode.
inline constexpr QLatin1String count_down{"Count Down"};
inline constexpr QLatin1String count_up{"Count Up"};
// Flashing.
inline constexpr QLatin1String yes{"Yes"};
inline constexpr QLatin1String no{"No"};
// "None" is a value: no time-up sign, no sound, no date chosen.
inline constexpr QLatin1String none{"None"};
inline constexpr QLatin1String plus{"+"};
inline constexpr QLatin1String minus{"-"};
// Extended screen.
inline constexpr QLatin1String enable{"enable"};
inline constexpr QLatin1String disable{"disable"};
// Sounds.
inline constexpr QLatin1String bubble_gum{"Bubble Gum"};
inline constexpr QLatin1String clock_chime{"Clock Chime"};
inline constexpr QLatin1String tick_tock{"Tick Tock"};
inline constexpr QLatin1String ticking_clock{"Ticking Clock"};
// The time-up text "Restore Defaults" stores, and what an emptied time-up
// entry stores.
inline constexpr QLatin1String time_up{"Time Up"};
inline constexpr QLatin1String empty_time_up_text{"TIME UP"};
// The font "Restore Defaults" stores.
inline constexpr QLatin1String times_new_roman{"Times New Roman"};
// The black theme that stands in for a theme that is no colour, and the two text colours.
inline constexpr QLatin1String black{"#000000"};
inline constexpr QLatin1String white{"#FFFFFF"};

// The unsaved working list's category.
inline constexpr QLatin1String uncategorized{"uncategorized"};

// The lead time of the sound: its option text and its seconds; any other
// text counts as the last 60 seconds.
struct LeadTime {
    QLatin1String text;
    int seconds;
};
inline constexpr QLatin1String last_10_seconds{"Last 10 Seconds"};
inline constexpr LeadTime lead_times[] = {{QLatin1String("Last 5 Seconds"), 5},
                                          {last_10_seconds, 10},
                                          {QLatin1String("Last 30 Seconds"), 30},
                                          {QLatin1String("Last 60 Seconds"), 60}};
inline constexpr int other_lead_time = 60;

inline int lead_time_seconds(const QString& sound_begins) {
    for (const LeadTime& lead : lead_times)
        if (sound_begins == lead.text) return lead.seconds;
    return other_lead_time;
}

// The option lists of the Settings window's drop-down lists, in list order.
inline QStringList labels_options() { return {title_time_next, title_and_time, time_and_next, time_only}; }
inline QStringList mode_options() { return {count_down, count_up}; }
inline QStringList flash_time_up_options() { return {yes, no}; }
inline QStringList time_up_sign_options() { return {none, plus, minus}; }
inline QStringList enable_sound_options() {
    return {none, bubble_gum, clock_chime, tick_tock, ticking_clock};
}
inline QStringList sound_begins_options() {
    QStringList options;
    for (const LeadTime& lead : lead_times) options << lead.text;
    return options;
}
inline QStringList extend_screen_options() { return {enable, disable}; }

// Every setting, described once, in the order its row is stored and read back:
// X(name, the constant above that "Restore Defaults" stores, its drop-down
// options or nullptr). The name is the store key and the field of
// MainSettings; the enum of positions, the fields, the keys and the defaults
// below are all made from it, so that a setting is added on one line here. Its
// row in data/template.sql holds the same key and default at the same place.
#define TAVRIN_SETTINGS(X)                                 \
    X(selected_theme, black, nullptr)                      \
    X(timer_foreground, white, nullptr)                    \
    X(selected_font, times_new_roman, nullptr)             \
    X(selected_labels, title_time_next, labels_options)    \
    X(selected_mode, count_down, mode_options)             \
    X(time_up_text, time_up, nullptr)                      \
    X(flash_time_up, no, flash_time_up_options)            \
    X(enable_sound, none, enable_sound_options)            \
    X(sound_begins, last_10_seconds, sound_begins_options) \
    X(extend_screen, disable, extend_screen_options)       \
    X(time_up_sign, plus, time_up_sign_options)

// The position of each setting in the table, and their number.
enum Position : int {
#define TAVRIN_SETTING_POSITION(name, default_value, options) name,
    TAVRIN_SETTINGS(TAVRIN_SETTING_POSITION)
#undef TAVRIN_SETTING_POSITION
        count
};

}  // namespace setting

// The settings as the program holds them, with the lead time also as seconds.
struct MainSettings {
#define TAVRIN_SETTING_FIELD(name, default_value, options) QString name;
    TAVRIN_SETTINGS(TAVRIN_SETTING_FIELD)
#undef TAVRIN_SETTING_FIELD
    int sound_begins_int = 60;
};

namespace setting {

// One setting: its store key, its field, its default and its options (empty
// for the colours, the font and the time-up text, which are no fixed list).
struct Description {
    const char* key;
    QString MainSettings::*field;
    QLatin1String default_value;
    QStringList (*options)();
};

inline const std::array<Description, count> table{{
#define TAVRIN_SETTING_DESCRIPTION(name, default_value, options) \
    {#name, &MainSettings::name, default_value, options},
    TAVRIN_SETTINGS(TAVRIN_SETTING_DESCRIPTION)
#undef TAVRIN_SETTING_DESCRIPTION
}};

inline const Description& describe(Position position) { return table[static_cast<std::size_t>(position)]; }

}  // namespace setting
