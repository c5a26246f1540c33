// Desktop notifications. Sending one never blocks and never fails towards the
// caller: with no notification service there is simply no notification.
#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

struct Notification {
    QString title;
    QString message;  // plain text
    QString app_name;
    QString app_icon;  // icon file, relative to the working folder or absolute
    QString ticker;    // status-bar text where the platform has one
    // Display time; unset: the service's default. Also the longest after the
    // request that it may still be shown: one that cannot be shown by then
    // is dropped (10 s when unset or 0).
    std::optional<int> timeout_s;
};

class Notifier {
  public:
    virtual ~Notifier() = default;
    virtual void notify(const Notification& notification) = 0;

    // The program-wide notifier: the system's unless a test installed another.
    static Notifier& instance();
    // Installs `notifier` (not owned); nullptr restores the system's notifier.
    static void set_instance(Notifier* notifier);
};

// The system's notifier (defined per OS); instance() gives it unless a test
// installed another.
Notifier& system_notifier();

// For tests of how the system's notifier starts the process that sends each
// notification (Linux): `hook` is called in this process with each such
// process's id as soon as the process exists, before it runs the sender
// program. nullptr, the default, calls nothing. Nothing calls it on Windows,
// where no such process is made.
void set_sender_started_hook(void (*hook)(qint64 pid));
