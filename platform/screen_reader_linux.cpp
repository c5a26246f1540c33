// The screen reader on Linux: a description change sent on the accessibility
// bus with the text that the reader speaks.
//
// The toolkit's bridge sends a description change with the object in place of
// the new text, which a reader such as orca cannot speak. The change is sent
// here instead, as the bridge sends its own (the same connection, object path
// and arguments) but with the text; the toolkit's own is not sent.
#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include "platform/screen_reader.h"

namespace {

// The name the toolkit's bridge gives its connection to the accessibility bus.
const QString bridge_connection = QStringLiteral("a11y");
const QString object_path_prefix = QStringLiteral("/org/a11y/atspi/accessible/");

class AtSpiScreenReader final : public ScreenReader {
  public:
    void tell(QObject* focus, const QString& text) override {
        QDBusConnection bus(bridge_connection);
        // No bridge, or no accessibility bus: no reader listens.
        if (!bus.isConnected() || !focus) return;
        QAccessibleInterface* object = QAccessible::queryAccessibleInterface(focus);
        if (!object) return;
        QDBusMessage change = QDBusMessage::createSignal(
            object_path_prefix + QString::number(QAccessible::uniqueId(object)),
            QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("PropertyChange"));
        // The application's root, as the bridge names it with every event.
        QDBusArgument root;
        root.beginStructure();
        root << bus.baseService() << QDBusObjectPath(object_path_prefix + QStringLiteral("root"));
        root.endStructure();
        change << QStringLiteral("accessible-description") << 0 << 0
               << QVariant::fromValue(QDBusVariant(text)) << QVariant::fromValue(root);
        bus.send(change);
    }
};

}  // namespace

ScreenReader& system_screen_reader() {
    static AtSpiScreenReader reader;
    return reader;
}
