// The time-up notification of the real program path: the timer's call goes
// over a session bus of the test's own to a notification service, unless one
// of the timer's windows is in front.
// labels: real-service
#include <QDir>

#include "platform/notifier.h"
#include "platform/testing/notification_bus.h"
#include "platform/testing/required_service.h"
#include "stageclock/tests/timer_fixture.h"

class TimerNotificationTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QString error;
        if (!bus_.start(&error))
            TAVRIN_SKIP_MISSING("no session bus daemon (dbus-daemon) could be started: " + error);
        QVERIFY2(bus_.register_service(&error), qPrintable(error));
    }

    void another_window_in_front_gets_the_notification() {
        TimerFixture f;
        f.notifier.reset();  // the desktop's notifier and foreground title
        f.foreground.reset();
        TimerScreenOne& t = f.start(rows_of({{"Q&A <LIVE>", 1}}));
        QWidget other;
        other.setWindowTitle("Tavrin");
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));

        bus_.service.received.clear();
        TimerFixture::seconds(t, 60);
        QVERIFY(t.get_in_time_up());
        QTRY_COMPARE_WITH_TIMEOUT(bus_.service.received.size(), 1, 10000);
        const ReceivedNotification& got = bus_.service.received.first();
        QCOMPARE(got.app_name, "Tavrin");
        QCOMPARE(got.summary, "Time Up");
        QCOMPARE(got.body, "For: Q&A <Live>");  // the service reads no markup
        QCOMPARE(got.app_icon, QDir::current().absoluteFilePath("logo.ico"));
        QCOMPARE(got.expire_timeout, 10000);
        QVERIFY(got.actions.isEmpty());
    }

    void the_timer_in_front_gets_none() {
        TimerFixture f;
        f.notifier.reset();
        f.foreground.reset();
        TimerScreenOne& t = f.start(rows_of({{"WELCOME ADDRESS", 1}}));
        t.get_timer_one()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(t.get_timer_one()));

        bus_.service.received.clear();
        TimerFixture::seconds(t, 60);
        QVERIFY(t.get_in_time_up());
        // Calls reach the service in the order they are sent: once the marker
        // is there, anything the timer sent would be too.
        Notifier::instance().notify({"marker", "marker", "Tavrin", "logo.ico", "marker", 1});
        QTRY_VERIFY_WITH_TIMEOUT(!bus_.service.received.isEmpty(), 10000);
        QCOMPARE(bus_.service.received.size(), 1);
        QCOMPARE(bus_.service.received.first().summary, "marker");
    }

  private:
    PrivateNotificationBus bus_;
};

QTEST_MAIN(TimerNotificationTest)
#include "test_timer_notification.moc"
