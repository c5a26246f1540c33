// The program-wide screen reader that the timers tell, replaceable in tests.
#include "platform/screen_reader.h"

namespace {

ScreenReader* installed_reader = nullptr;

}  // namespace

ScreenReader& ScreenReader::instance() {
    return installed_reader ? *installed_reader : system_screen_reader();
}

void ScreenReader::set_instance(ScreenReader* reader) { installed_reader = reader; }
