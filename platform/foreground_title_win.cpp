#include <windows.h>

#include <QString>
#include <algorithm>
#include <vector>

#include "platform/foreground_title.h"

namespace {

class ForegroundWindowTitle : public ForegroundTitle {
  public:
    QString title() const override {
        HWND window = GetForegroundWindow();
        if (!window) return QString();
        const int length = GetWindowTextLengthW(window);
        if (length <= 0) return QString();
        std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1, L'\0');
        const int copied = GetWindowTextW(window, buffer.data(), length + 1);
        return QString::fromWCharArray(buffer.data(), std::max(0, copied));
    }
};

}  // namespace

ForegroundTitle& system_foreground_title() {
    static ForegroundWindowTitle source;
    return source;
}
