// The clock text of both timers.
#pragma once

#include <QString>
#include <QtGlobal>

// "MM:SS" of a count of seconds: whole minutes (rounded down) and the
// remaining 0..59 seconds. Minutes are at least two characters, zero-padded
// (a minus sign counts as one), and never wrapped into hours: 6000 gives
// "100:00", -30 gives "-1:30".
QString clock_text(qint64 seconds);
