// Starting the schedule timer.
#include <QDate>
#include <QTreeWidget>

#include "frontdesk/frontdesk.h"
#include "frontdesk/root_window.h"
#include "frontdesk/tavrin_window.h"
#include "platform/prompter.h"
#include "stageclock/timer_screen_one.h"

RunSettings TavrinWindow::run_settings() const {
    const MainSettings& s = settings_;
    return {.screen_width = screen_width_,
            .screen_height = screen_height_,
            .selected_theme = s.selected_theme,
            .selected_font = s.selected_font,
            .selected_labels = s.selected_labels,
            .selected_mode = s.selected_mode,
            .time_up_text = s.time_up_text,
            .timer_foreground = s.timer_foreground,
            .flash_time_up = s.flash_time_up,
            .time_up_sign = s.time_up_sign,
            .enable_sound = s.enable_sound,
            .sound_begins_int = s.sound_begins_int,
            .extend_screen = s.extend_screen,
            .date = QDate::currentDate().toString("dd/MM/yyyy")};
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
