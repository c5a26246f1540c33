// What the program has a screen reader say of the window that holds the
// keyboard focus as it changes (another event, a pause, a reset), beside what
// the toolkit's accessibility bridge tells of the focus by itself.
#pragma once

#include <QString>

class QObject;

class ScreenReader {
  public:
    virtual ~ScreenReader() = default;
    // Tells the screen readers that the accessible description of `focus` (the
    // widget that holds the keyboard focus) changed, with `text` as what a
    // reader speaks of the change. A reader that asks `focus` itself still
    // reads the description the widget gives.
    virtual void tell(QObject* focus, const QString& text) = 0;

    // The program-wide reader: the system's unless a test installed another.
    static ScreenReader& instance();
    // Installs `reader` (not owned); nullptr restores the system's.
    static void set_instance(ScreenReader* reader);
};

// The system's reader (defined per OS); instance() gives it unless a test
// installed another.
ScreenReader& system_screen_reader();
