// Starting the schedule timer.
#include <QDate>
#include <QTreeWidget>

#include "frontdesk/frontdesk.h"
#include "frontdesk/root_window.h"
#include "frontdesk/tavrin_window.h"
#include "platform/prompter.h"
#include "stageclock/timer_screen_one.h"

RunSettings TavrinWindow::run_settings() const {
    return {settings_, screen_width_, screen_height_, today_().toString("dd/MM/yyyy")};
}

void TavrinWindow::run_timer() {
    guarded([this] {
        // The timer starts only from a row that the list shows as it was chosen.
        const int rows = event_list_->topLevelItemCount();
        const bool shown =
            selected_row_ && selected_row_->sn >= 0 && selected_row_->sn < rows &&
            event_list_->topLevelItem(static_cast<int>(selected_row_->sn))->text(1).toLongLong() ==
                selected_row_->db_id;
        if (!shown) {
            Prompter::instance().information(window1_, "Select", "Please select an event to start from");
            return;
        }
        schedule_ = event_list_rows();
        // The timer lives on through its windows; the main window keeps no handle.
        new TimerScreenOne(*selected_row_, schedule_, run_settings(), tavrindb_, this);
        run_button_state("disabled");
    });
}
