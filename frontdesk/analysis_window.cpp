// The Analysis window: analysis records by date, with totals.
#include "frontdesk/root_window.h"
#include "frontdesk/tavrin_window.h"

void TavrinWindow::tavrin_analysis() {}
