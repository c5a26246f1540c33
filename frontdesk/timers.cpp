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
    return {screen_width_,     screen_height_,
            s.selected_theme,  s.selected_font,
            s.selected_labels, s.selected_mode,
            s.time_up_text,    s.timer_foreground,
            s.flash_time_up,   s.time_up_sign,
            s.enable_sound,    s.sound_begins_int,
            s.extend_screen,   QDate::currentDate().toString("dd/MM/yyyy")};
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
        schedule_.clear();
        for (int row = 0; row < rows; ++row) {
            const QTreeWidgetItem* item = event_list_->topLevelItem(row);
            schedule_.append({item->text(0).toLongLong(), item->text(1).toLongLong(), item->text(2),
                             item->text(3).toLongLong()});
        }
        // The timer lives on through its windows; the main window keeps no handle.
        new TimerScreenOne(*selected_row_, schedule_, run_settings(), tavrindb_, this);
        run_button_state("disabled");
    });
}
