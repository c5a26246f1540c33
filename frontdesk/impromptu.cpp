// Starting the impromptu timer.
#include "frontdesk/root_window.h"
#include "frontdesk/tavrin_window.h"
#include "quickclock/impromptu_screen_one.h"

void TavrinWindow::run_impromptu() {
    guarded([this] {
        // The timer belongs to its own windows from here on and ends with its
        // close; a constructor that fails has built nothing that stays, and the
        // run buttons stay usable.
        new ImpromptuScreenOne(run_settings(), this);
        run_button_state("disabled");
    });
}
