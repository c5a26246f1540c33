// The toolkit's own users of the session bus (the accessibility bridge, the
// global menu bar, desktop portals) connect from the GUI thread and, on a bus
// that accepts and never answers, wait for ever: they are kept off it.
#pragma once

namespace platform {

// Makes the toolkit's default session-bus connection an unconnected one for
// the life of the process, so that whatever the toolkit asks of the session
// bus fails at once. The notifications keep a connection of their own. Call
// right after the QApplication is made, before any window is shown.
void keep_toolkit_off_session_bus();

}  // namespace platform
