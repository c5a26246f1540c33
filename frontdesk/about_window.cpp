// The About window and the documentation link.
#include "frontdesk/root_window.h"
#include "frontdesk/tavrin_window.h"

void TavrinWindow::about_tavrin() {}
void TavrinWindow::help_url() {}
