// Clearing the list, closing the program, saving and opening schedules.
#include "frontdesk/frontdesk.h"
#include "frontdesk/root_window.h"
#include "frontdesk/tavrin_window.h"
#include "platform/program_windows.h"
#include "platform/prompter.h"

void TavrinWindow::clear_entries() {}

void TavrinWindow::destroy_window1() {
    if (Prompter::instance().ask_yes_no(window1, "Close", "Really want to close the program?"))
        platform::destroy_program_windows(window1);
}

void TavrinWindow::save_schedule_window() {}
void TavrinWindow::validate_save() {}
void TavrinWindow::open_schedule() {}
