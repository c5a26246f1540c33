// Starting the schedule timer.
#include <QDate>
#include <QTreeWidget>

#include "frontdesk/frontdesk.h"
#include "frontdesk/root_window.h"
#include "frontdesk/tavrin_window.h"
#include "platform/prompter.h"
#include "stageclock/timer_screen_one.h"

RunSettings TavrinWindow::run_settings() const {
    return {screen_width,    screen_height,
            selected_theme,  selected_font,
            selected_labels, selected_mode,
            time_up_text,    timer_foreground,
            flash_time_up,   time_up_sign,
            enable_sound,    sound_begins_int,
            extend_screen,   QDate::currentDate().toString("dd/MM/yyyy")};
}

void TavrinWindow::run_timer() {
    guarded([this] {
        // The timer starts only from a row that the list shows as it was chosen.
        const int rows = event_list->topLevelItemCount();
        const bool shown =
            selected_row && selected_row->sn >= 0 && selected_row->sn < rows &&
            event_list->topLevelItem(static_cast<int>(selected_row->sn))->text(1).toLongLong() ==
                selected_row->db_id;
        if (!shown) {
            Prompter::instance().information(window1, "Select", "Please select an event to start from");
            return;
        }
        schedule.clear();
        for (int row = 0; row < rows; ++row) {
            const QTreeWidgetItem* item = event_list->topLevelItem(row);
            schedule.append({item->text(0).toLongLong(), item->text(1).toLongLong(), item->text(2),
                             item->text(3).toLongLong()});
        }
        // The timer lives on through its windows; the main window keeps no handle.
        new TimerScreenOne(*selected_row, schedule, run_settings(), tavrindb, this);
        run_button_state("disabled");
    });
}
