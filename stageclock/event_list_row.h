// One row of the main window's event list, as a schedule timer is handed it.
#pragma once

#include <QString>

struct EventListRow {
    qint64 sn = 0;     // display position, counted from 0
    qint64 db_id = 0;  // the event's store id
    QString event_title;
    qint64 time = 0;  // whole minutes
};
