// No end requests are taken on Windows: a console's close and Ctrl+C end the
// process as the system does by default.
#include "platform/end_signals.h"

namespace platform {

struct EndSignals::Watch {};

EndSignals::EndSignals() = default;
EndSignals::~EndSignals() = default;
bool EndSignals::received() const { return false; }
void EndSignals::set_last_words(const std::string&) {}

}  // namespace platform
