// The program-wide source of the foreground window's title, replaceable in tests.
#include "platform/foreground_title.h"

namespace {

ForegroundTitle* installed_source = nullptr;

}  // namespace

ForegroundTitle& ForegroundTitle::instance() {
    return installed_source ? *installed_source : system_foreground_title();
}

void ForegroundTitle::set_instance(ForegroundTitle* source) { installed_source = source; }
