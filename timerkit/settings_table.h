// The eleven settings in one table: their store keys in store order, the
// options the Settings window offers, the values "Restore Defaults" gives them,
// and the fixed texts the windows and both timers compare with.
#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringList>

namespace setting {

// The store keys, in the order the settings rows are stored and read back.
inline constexpr int count = 11;
inline constexpr const char* keys[count] = {
    "selected_theme", "timer_foreground", "selected_font", "selected_labels", "selected_mode", "time_up_text",
    "flash_time_up",  "enable_sound",     "sound_begins",  "extend_screen",   "time_up_sign"};

// The values "Restore Defaults" stores, in key order.
inline constexpr const char* default_values[count] = {
    "#000000", "#FFFFFF", "Times New Roman", "Title, Time, Next", "Count Down", "Time Up",
    "No",      "None",    "Last 10 Seconds", "disable",           "+"};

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
// What an emptied time-up entry stores.
inline constexpr QLatin1String empty_time_up_text{"TIME UP"};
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
inline constexpr LeadTime lead_times[] = {{QLatin1String("Last 5 Seconds"), 5},
                                          {QLatin1String("Last 10 Seconds"), 10},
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

}  // namespace setting
