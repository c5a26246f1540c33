// The foreground title on Windows: the title of the system's foreground window.
#include "platform/foreground_title.h"
#include "platform/win/win32_calls.h"

namespace {

// The system tells which window is in front, whichever program it belongs to.
class ForegroundWindowTitle : public ForegroundTitle {
  public:
    QString title() const override {
        return QString::fromStdWString(platform::win32::foreground_window_title());
    }
};

}  // namespace

ForegroundTitle& system_foreground_title() {
    static ForegroundWindowTitle source;
    return source;
}
