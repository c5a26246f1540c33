// Starting the impromptu timer.
#include "frontdesk/root_window.h"
#include "frontdesk/tavrin_window.h"
#include "quickclock/impromptu_screen_one.h"

void TavrinWindow::run_impromptu() {
    guarded([this] {
        // The timer belongs to its own windows from here on and ends with its
        // close; a constructor that fails has built nothing that stays, and the
        // run buttons stay usable.
        new ImpromptuScreenOne(screen_width, screen_height, selected_theme, selected_font, selected_mode,
                               time_up_text, timer_foreground, flash_time_up, time_up_sign, enable_sound,
                               sound_begins_int, extend_screen, this);
        run_button_state("disabled");
    });
}
