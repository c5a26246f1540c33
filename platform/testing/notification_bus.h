// A session bus of the test's own with a notification service on it that
// records every Notify call, for tests of real desktop notifications.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

#include "platform/testing/child_process.h"

struct ReceivedNotification {
    QString app_name;
    uint replaces_id;
    QString app_icon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int expire_timeout;
};

// Stands in for the desktop's notification service.
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
  public:
    QList<ReceivedNotification> received;
    QStringList capabilities{"body"};  // what GetCapabilities reports

  public slots:
    QStringList GetCapabilities() const { return capabilities; }
    uint Notify(const QString& app_name, uint replaces_id, const QString& app_icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints,
                int expire_timeout);
};

// The text a notification service that reads markup shows for `body`: the
// entities that every such service knows (&amp; &lt; &gt; &quot; &apos;)
// read back; nothing when the body holds a tag, another entity or a bare "<",
// ">" or "&", which services show or refuse each in their own way.
std::optional<QString> shown_from_markup(const QString& body);

class PrivateNotificationBus {
  public:
    PrivateNotificationBus() = default;
    // Unregisters the service and ends the bus.
    ~PrivateNotificationBus();
    PrivateNotificationBus(const PrivateNotificationBus&) = delete;
    PrivateNotificationBus& operator=(const PrivateNotificationBus&) = delete;

    // Starts a bus daemon and makes it this process's session bus. Call it
    // before anything in the process opens the session bus. False, with the
    // reason in `error`, when no bus could be started.
    bool start(QString* error);
    // Registers `service` on the bus through a connection of its own, as a
    // desktop's service would be. False, with the reason in `error`, on failure.
    bool register_service(QString* error);
    // The bus daemon's own address, once started.
    QByteArray address() const { return address_.toUtf8(); }

    FakeNotificationService service;

  private:
    ChildDaemon daemon_;
    QString address_;
    bool connected_ = false;
};
