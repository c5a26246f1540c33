// Opening an address with the desktop's browser, replaceable in tests.
#include "platform/url_opener.h"

#include <QDesktopServices>

namespace {

class DesktopUrlOpener : public UrlOpener {
  public:
    void open(const QUrl& url) override { QDesktopServices::openUrl(url); }
};

UrlOpener* installed_opener = nullptr;

}  // namespace

UrlOpener& UrlOpener::instance() {
    static DesktopUrlOpener desktop;
    return installed_opener ? *installed_opener : desktop;
}

void UrlOpener::set_instance(UrlOpener* opener) { installed_opener = opener; }
