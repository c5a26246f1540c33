// Minutes added to and taken from the event on screen. Both change the time
// the clock runs to and the time given that the analysis record reports; the
// clock shows the change at its next tick.
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QToolButton>

#include "stageclock/timer_screen_one.h"
#include "timerkit/timer_window.h"

void TimerScreenOne::add_time() {
    if (in_time_up) return;  // chosen from a menu that time-up overtook
    event_time += add_option * 60;
    time_given += add_option * 60;
    timer_one->setFocus();
}

QList<int> TimerScreenOne::subtract_offers(qint64 event_time) {
    // Under two minutes left, and after the time has run out, only 0.
    if (event_time < 120) return {0};
    const qint64 event_time_to_mins = event_time / 60;
    const qint64 time_remaining = event_time_to_mins / 2;
    const qint64 subtract_options_feed = time_remaining / 2;
    if (subtract_options_feed == 0) return {1};
    QList<int> offers;
    for (qint64 minutes = event_time_to_mins; minutes > 0; minutes -= subtract_options_feed)
        offers.append(static_cast<int>(minutes));
    return offers;
}

void TimerScreenOne::pre_subtract_time() {
    // Runs as the menu is about to open: its entries are replaced, the menu
    // itself stays.
    QMenu* menu = subtract_button->menu();
    menu->clear();
    for (QActionGroup* old : menu->findChildren<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly))
        delete old;
    subract_option = 0;
    subtract_time_options = subtract_offers(event_time);
    auto* group = new QActionGroup(menu);
    for (const int minutes : subtract_time_options) {
        QAction* entry = menu->addAction(QString::number(minutes));
        entry->setCheckable(true);
        group->addAction(entry);
        connect(entry, &QAction::triggered, this, [this, minutes] {
            timerkit::run_handler([this, minutes] {
                subract_option = minutes;
                subtract_time();
            });
        });
    }
}

void TimerScreenOne::subtract_time() {
    if (in_time_up) return;  // chosen from a menu that time-up overtook
    event_time -= subract_option * 60;
    time_given -= subract_option * 60;
    timer_one->setFocus();
}
