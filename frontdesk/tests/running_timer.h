// The schedule timer as the main window's tests run it: started at the first
// row as "Run Schedule" does, its seconds let pass through the tick seam.
#pragma once

#include <QApplication>
#include <QTreeWidget>

#include "frontdesk/tavrin_window.h"
#include "stageclock/timer_screen_one.h"

inline TimerScreenOne* running_timer() {
    for (QWidget* window : QApplication::topLevelWidgets())
        for (QObject* child : window->children())
            if (auto* timer = dynamic_cast<TimerScreenOne*>(child)) {
                if (timer->get_timer_exists()) return timer;
            }
    return nullptr;
}

// Starts the schedule timer at the first row, as "Run Schedule" does.
inline TimerScreenOne* run_from_the_first(TavrinWindow& w) {
    const QTreeWidgetItem* item = w.event_list()->topLevelItem(0);
    w.set_selected_row(EventListRow{item->text(0).toLongLong(), item->text(1).toLongLong(), item->text(2),
                                    item->text(3).toLongLong()});
    w.run_timer();
    return running_timer();
}

// Lets `n` seconds of the running event pass through the tick seam.
inline void seconds(TimerScreenOne& timer, int n) {
    for (int i = 0; i < n; ++i)
        for (Ticker* ticker :
             {&timer.get_count_down_run(), &timer.get_count_up_run(), &timer.get_time_up_run()})
            if (ticker->is_pending()) {
                ticker->fire_now();
                break;
            }
}

inline void finish_deletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
