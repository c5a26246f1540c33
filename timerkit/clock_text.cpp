// The clock text of both timers: minutes and seconds.
#include "timerkit/clock_text.h"

QString clock_text(qint64 seconds) {
    // Floor division, so that negative counts keep 0..59 seconds.
    qint64 minutes = seconds / 60;
    qint64 rest = seconds % 60;
    if (rest < 0) {
        rest += 60;
        minutes -= 1;
    }
    QString minutes_text = QString::number(minutes);
    if (minutes_text.size() < 2) minutes_text.prepend(QLatin1Char('0'));
    return minutes_text + QLatin1Char(':') + QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
}
