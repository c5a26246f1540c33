// What a timer may use of the main window: the state of its two run buttons and
// its root window, which a closing timer brings to the front. The main window
// implements this; the timers only see this interface.
#pragma once

#include <QString>

class QWidget;

class MainWindowLink {
  public:
    virtual ~MainWindowLink() = default;
    // "disabled" greys out "Run Schedule" and "Impromptu"; "active" enables them.
    virtual void run_button_state(const QString& button_state) = 0;
    // The program's root window.
    virtual QWidget* root_window() const = 0;
};
