// The notification as a real notification server shows it: dunst on a session
// bus and a display of the test's own, reading markup and not reading it.
// labels: real-service
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "platform/notifier.h"
#include "platform/testing/child_process.h"
#include "platform/testing/notification_bus.h"
#include "platform/testing/required_service.h"

class NotifierDunstTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void the_text_as_dunst_shows_it_data();
    void the_text_as_dunst_shows_it();

  private:
    bool start_dunst(const QString& markup, QString* error);
    QStringList capabilities();

    PrivateNotificationBus bus_;
    ChildDaemon display_;
    ChildDaemon dunst_;
    QTemporaryDir dir_;
};

void NotifierDunstTest::initTestCase() {
    QVERIFY(dir_.isValid());
    for (const char* tool : {"dunst", "dunstctl", "dbus-send", "Xvfb"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            TAVRIN_SKIP_MISSING(QString("%1 is not installed").arg(tool));
    QString error;
    if (!bus_.start(&error)) TAVRIN_SKIP_MISSING("no session bus daemon could be started: " + error);
    // dunst draws on a display: one of the test's own.
    if (!display_.start("Xvfb",
                        {"-displayfd", "1", "-screen", "0", "800x600x24", "-nolisten", "tcp", "-noreset"},
                        &error))
        TAVRIN_SKIP_MISSING("no Xvfb display could be started: " + error);
    QProcess& x = display_.process();
    while (!x.canReadLine() && x.waitForReadyRead(30000)) {
    }
    const QByteArray display = x.readLine().trimmed();
    if (display.isEmpty()) TAVRIN_SKIP_MISSING("Xvfb gave no display number");
    qputenv("DISPLAY", ":" + display);
    QVERIFY(QDir::setCurrent(dir_.path()));
}

// A plain method call: an interface object would introspect the server and
// leave the meta-object it builds with the connection for good.
QStringList NotifierDunstTest::capabilities() {
    const QDBusMessage call =
        QDBusMessage::createMethodCall("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                       "org.freedesktop.Notifications", "GetCapabilities");
    const QDBusReply<QStringList> reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    return reply.isValid() ? reply.value() : QStringList{"no answer"};
}

// A dunst of its own for each case, so that its history holds that case alone;
// true once it serves the bus with the capabilities of `markup`.
bool NotifierDunstTest::start_dunst(const QString& markup, QString* error) {
    dunst_.stop();
    const QString config = dir_.filePath("dunstrc." + markup);
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(QString("[global]\n    markup = %1\n    format = \"%b\"\n").arg(markup).toUtf8());
    file.close();
    if (!dunst_.start("dunst", {"-config", config}, error)) return false;
    const bool reads_markup = markup != "no";
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        const QStringList got = capabilities();
        if (got.contains("body") && got.contains("body-markup") == reads_markup) return true;
        QTest::qWait(200);
    }
    *error = "dunst with markup = " + markup + " reports " + capabilities().join(' ');
    return false;
}

void NotifierDunstTest::the_text_as_dunst_shows_it_data() {
    QTest::addColumn<QString>("markup");
    QTest::addColumn<QString>("message");
    for (const char* markup : {"no", "full"})
        for (const QString message : {"For: Q&A", "For: <B>X</B> & Co", "For: John'S \"Talk\""})
            QTest::addRow("markup = %s: %s", markup, qPrintable(message)) << QString(markup) << message;
}

void NotifierDunstTest::the_text_as_dunst_shows_it() {
    QFETCH(QString, markup);
    QFETCH(QString, message);
    QString error;
    QVERIFY2(start_dunst(markup, &error), qPrintable(error));

    Notifier::instance().notify({"Time Up", message, "Tavrin", "logo.ico", "Tavrin Time Up", 10});
    // Shown, then closed into the history, which gives the text dunst drew
    // (as the markup it hands its renderer).
    QTRY_VERIFY_WITH_TIMEOUT(run_command("dunstctl", {"count", "displayed"}).out.trimmed() == "1", 30000);
    QVERIFY(run_command("dunstctl", {"close-all"}).ok());
    QString drawn;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const CommandResult history = run_command("dunstctl", {"history"});
            const QJsonArray shown = QJsonDocument::fromJson(history.out)["data"].toArray().at(0).toArray();
            if (shown.isEmpty()) return false;
            drawn = shown.at(0)["message"]["data"].toString();
            return true;
        }(),
        30000);
    const std::optional<QString> text = shown_from_markup(drawn);
    QVERIFY2(text, qPrintable("dunst was handed: " + drawn));
    QCOMPARE(*text, message);
}

QTEST_GUILESS_MAIN(NotifierDunstTest)
#include "test_notifier_dunst.moc"
