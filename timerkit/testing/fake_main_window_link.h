// The main window as a timer sees it, for tests: records the run button
// states it is given and has a root window of its own.
#pragma once

#include <QStringList>
#include <QWidget>

#include "timerkit/main_window_link.h"

class FakeMainWindowLink : public MainWindowLink {
  public:
    FakeMainWindowLink() { root_.setWindowTitle("Tavrin"); }

    void run_button_state(const QString& button_state) override { button_states.append(button_state); }
    QWidget* root_window() const override { return &root_; }

    QStringList button_states;  // every state, in order

  private:
    mutable QWidget root_;
};
