// Desktop notifications on Windows.
#include <QCoreApplication>
#include <QIcon>
#include <QPointer>
#include <QSystemTrayIcon>
#include <algorithm>

#include "platform/notifier.h"

namespace {

// A balloon of the program's tray icon. The icon is made at the first
// notification and belongs to the application object.
class TrayNotifier : public Notifier {
  public:
    void notify(const Notification& n) override {
        auto* app = QCoreApplication::instance();
        if (!app || !QSystemTrayIcon::isSystemTrayAvailable()) return;
        const QIcon icon(n.app_icon);
        if (!tray_) tray_ = new QSystemTrayIcon(icon, app);
        tray_->setToolTip(n.ticker.isEmpty() ? n.app_name : n.ticker);
        tray_->show();
        const int shown_ms = n.timeout_s ? std::max(0, *n.timeout_s) * 1000 : 10000;
        tray_->showMessage(n.title, n.message, icon, shown_ms);
    }

  private:
    QPointer<QSystemTrayIcon> tray_;
};

}  // namespace

Notifier& system_notifier() {
    static TrayNotifier notifier;
    return notifier;
}

void set_sender_started_hook(void (*)(qint64)) {}
