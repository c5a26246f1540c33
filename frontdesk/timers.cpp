// Starting the two timers.
#include "frontdesk/root_window.h"
#include "frontdesk/tavrin_window.h"

void TavrinWindow::run_timer() {}
void TavrinWindow::run_impromptu() {}
