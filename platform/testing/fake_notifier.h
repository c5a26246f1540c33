// A notifier for tests: records the notifications it was asked to send.
#pragma once

#include <QList>

#include "platform/notifier.h"

class FakeNotifier : public Notifier {
  public:
    // Installs itself as the program-wide notifier for its lifetime.
    FakeNotifier() { Notifier::set_instance(this); }
    ~FakeNotifier() override { Notifier::set_instance(nullptr); }
    FakeNotifier(const FakeNotifier&) = delete;
    FakeNotifier& operator=(const FakeNotifier&) = delete;

    void notify(const Notification& notification) override { sent.append(notification); }

    QList<Notification> sent;  // every notification, in order
};
