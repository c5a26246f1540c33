// How a held key reaches the program: as one press followed by repeated
// presses and one release, so that a window can tell the repeats of a held
// key from new presses however late its events arrive.
#pragma once

namespace platform {

// Asks the window system, once per process, to send a held key without the
// release that would otherwise come before each repeated press. True where
// held keys now arrive so (or always did), false where the system refused.
bool make_key_repeat_detectable();

}  // namespace platform
