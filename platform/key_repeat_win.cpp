// Windows sends a held key as repeated presses marked as repeats, with one
// release at the end: nothing to ask for.
#include "platform/key_repeat.h"

namespace platform {

bool make_key_repeat_detectable() { return true; }

}  // namespace platform
