// The program's root window: the main window's frame. Its close box runs the
// handler the main window installs instead of closing.
#pragma once

#include <QMainWindow>
#include <functional>

class RootWindow : public QMainWindow {
  public:
    RootWindow() = default;
    std::function<void()> close_handler;

  protected:
    void closeEvent(QCloseEvent* event) override;
};
