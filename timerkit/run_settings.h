// What a run of either timer is given: the eleven settings (the lead time as
// seconds), the primary screen's size and the run's date, in the order the
// timers take them. The main window builds it from its loaded settings.
#pragma once

#include <QString>

struct RunSettings {
    int screen_width = 0;
    int screen_height = 0;
    QString selected_theme;
    QString selected_font;
    QString selected_labels;  // read by the schedule timer only
    QString selected_mode;    // read by the schedule timer only: the impromptu timer counts down
    QString time_up_text;
    QString timer_foreground;
    QString flash_time_up;
    QString time_up_sign;
    QString enable_sound;
    int sound_begins_int = 0;
    QString extend_screen;
    QString date;  // "dd/MM/yyyy"; read by the schedule timer only
};
