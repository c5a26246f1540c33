// The clock text: minutes and seconds, never wrapped past an hour.
#include <QTest>

#include "timerkit/clock_text.h"

class ClockTextTest : public QObject {
    Q_OBJECT
  private slots:
    // The negative rows expect floored division: minutes are seconds/60 rounded down and the
    // seconds part is the remainder in 0..59, so -61 shows -2:59 because -2*60 + 59 = -61.
    void formats_minutes_and_seconds_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "00:00";
        QTest::newRow("one second") << qint64(1) << "00:01";
        QTest::newRow("59") << qint64(59) << "00:59";
        QTest::newRow("one minute") << qint64(60) << "01:00";
        QTest::newRow("five minutes") << qint64(300) << "05:00";
        // 5999 = 99*60 + 59 is the last value with two minute digits; 6000 grows a third minute
        // digit rather than becoming an hour.
        QTest::newRow("largest two-digit") << qint64(5999) << "99:59";
        QTest::newRow("not wrapped into hours") << qint64(6000) << "100:00";
        QTest::newRow("999 minutes") << qint64(999 * 60 + 59) << "999:59";
        QTest::newRow("-1 floors to the minute below") << qint64(-1) << "-1:59";
        QTest::newRow("-30") << qint64(-30) << "-1:30";
        QTest::newRow("-60") << qint64(-60) << "-1:00";
        QTest::newRow("-61") << qint64(-61) << "-2:59";
        QTest::newRow("-600") << qint64(-600) << "-10:00";
    }
    void formats_minutes_and_seconds() {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(clock_text(seconds), text);
    }
};

// No application object is created; clock_text runs without one.
QTEST_APPLESS_MAIN(ClockTextTest)
#include "test_clock_text.moc"
