// The settings a timer run is started with in the tests and the benchmarks:
// the full screen, fixed colours and font, no sound; each user changes what
// it needs.
#pragma once

#include "timerkit/run_settings.h"

inline RunSettings test_run_settings() {
    RunSettings run;
    run.screen_width = 1920;
    run.screen_height = 1080;
    run.selected_theme = "#000000";
    run.selected_font = "Liberation Serif";
    run.selected_labels = "Title, Time, Next";
    run.selected_mode = "Count Down";
    run.time_up_text = "Time Up";
    run.timer_foreground = "#FFFFFF";
    run.flash_time_up = "No";
    run.time_up_sign = "+";
    run.enable_sound = "None";
    run.sound_begins_int = 10;
    run.extend_screen = "enable";
    run.date = "15/12/2026";
    return run;
}
