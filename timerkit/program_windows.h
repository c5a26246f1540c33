// The program's top-level windows. Every window of the program is a window of
// the root window: destroy_program_windows deletes them all, then the root
// window, without running their own close handlers.
#pragma once

class QWidget;

namespace timerkit {

// Registers a top-level window that must go when the root window goes. The
// registry holds no ownership while the window lives; a window deleted on its
// own is simply forgotten.
void register_program_window(QWidget* window);

// Deletes every registered window that still exists (newest first), without
// running its own close handler; the root window stays.
void destroy_registered_windows();

// destroy_registered_windows, then `root` (deferred), and ends the event loop.
void destroy_program_windows(QWidget* root);

// Brings `window` to the front without keeping it on top.
void bring_to_front(QWidget* window);

}  // namespace timerkit
