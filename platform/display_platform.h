// Which of the toolkit's display platforms the program asks for: X wherever an
// X display is there, since the display window is placed by position.
#pragma once

#include <string>

namespace platform {

// The toolkit's platform list to ask for before the QApplication is made, or
// the empty text where the toolkit's own choice stands. Under Linux it is
// "xcb;wayland" when DISPLAY names an X display (X, and Wayland only when that
// display cannot be reached), and empty when QT_QPA_PLATFORM is set (obeyed as
// given) or no X display is named. Empty elsewhere.
std::string preferred_display_platform();

}  // namespace platform
