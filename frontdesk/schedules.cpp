// Clearing the list, closing the program, and the way into the Save Schedule window.
#include <QLineEdit>
#include <QTreeWidget>

#include "frontdesk/frontdesk.h"
#include "frontdesk/root_window.h"
#include "frontdesk/save_window.h"
#include "frontdesk/tavrin_window.h"
#include "platform/prompter.h"
#include "timerkit/program_windows.h"
#include "timerkit/settings_table.h"

namespace {

// The working list has rows that no schedule holds yet.
bool unsaved_working_list(const TavrinWindow& window) {
    return window.event_list_has_content() && window.selected_category() == setting::uncategorized;
}

}  // namespace

void TavrinWindow::clear_entries() {
    if (unsaved_working_list(*this)) {
        if (Prompter::instance().ask_yes_no(window1_, "Save", "Save current Schedule?"))
            save_schedule_window();
        else
            Prompter::instance().information(window1_, "Save or Delete",
                                             "Save or delete the current \n schedule to create a new one");
        return;
    }
    event_list_->clear();
    title_entry_->clear();
    time_entry_->clear();
    selected_category_ = setting::uncategorized;
    drop_selection();
    title_entry_->setFocus();
}

void TavrinWindow::destroy_window1() {
    if (unsaved_working_list(*this) &&
        Prompter::instance().ask_yes_no(window1_, "Save", "Save current Schedule?")) {
        save_schedule_window();
        return;
    }
    if (!Prompter::instance().ask_yes_no(window1_, "Close", "Really want to close the program?")) return;
    // Every window of the program but the main window goes first, a running
    // timer's included, without running the timers' own close operation (the
    // event on screen gets no analysis record, as at any end): no clock stands
    // still on screen through the wait of the last try.
    timerkit::destroy_registered_windows();
    // The analysis records that the store still keeps: its one last try,
    // waiting for a lock as a write outside a run does, and the operator is
    // told of what is lost. Nothing tries them again, also while the box is
    // open: the store writes them to standard error when it closes.
    if (tavrindb_->last_try() > 0)
        Prompter::instance().information(
            window1_, "Error", lost_records_text(tavrindb_->kept_records(), tavrindb_->kept_reason()));
    timerkit::destroy_program_windows(window1_);
}

void TavrinWindow::save_schedule_window() {
    if (!event_list_has_content()) {
        Prompter::instance().information(window1_, "Error", "Event List is Empty.");
        return;
    }
    save_dialog_->show();
}
