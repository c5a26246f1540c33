// The screen reader on Windows: the toolkit's own description change, which
// the system's readers answer by reading the description from the widget.
#include <QAccessible>

#include "platform/screen_reader.h"

namespace {

class WindowsScreenReader final : public ScreenReader {
  public:
    void tell(QObject* focus, const QString&) override {
        QAccessibleEvent change(focus, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&change);
    }
};

}  // namespace

ScreenReader& system_screen_reader() {
    static WindowsScreenReader reader;
    return reader;
}
