// What a run of either timer is given: the settings as the main window holds
// them (the lead time also as seconds), the primary screen's size and the
// run's date. The main window builds it from its loaded settings.
#pragma once

#include <QString>

#include "timerkit/settings_table.h"

// The schedule timer alone reads `selected_labels`, `selected_mode` (the
// impromptu timer counts down) and `date`.
struct RunSettings : MainSettings {
    int screen_width = 0;
    int screen_height = 0;
    QString date;  // "dd/MM/yyyy"
};
