// The program-wide notifier: the desktop's, unless a test installed another.
#include "platform/notifier.h"

namespace {

Notifier* installed_notifier = nullptr;

}  // namespace

Notifier& Notifier::instance() { return installed_notifier ? *installed_notifier : system_notifier(); }

void Notifier::set_instance(Notifier* notifier) { installed_notifier = notifier; }
