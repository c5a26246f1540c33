// The Settings window and the handlers that store each setting.
#include "frontdesk/root_window.h"
#include "frontdesk/tavrin_window.h"

void TavrinWindow::tavrin_settings() {}

void TavrinWindow::sound_begins_to_int() {
    if (sound_begins == "Last 5 Seconds")
        sound_begins_int = 5;
    else if (sound_begins == "Last 10 Seconds")
        sound_begins_int = 10;
    else if (sound_begins == "Last 30 Seconds")
        sound_begins_int = 30;
    else
        sound_begins_int = 60;
}
