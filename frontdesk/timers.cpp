// Starting the schedule timer.
#include "frontdesk/root_window.h"
#include "frontdesk/tavrin_window.h"

void TavrinWindow::run_timer() {}
