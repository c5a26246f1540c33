// The system's requests to end the program (a logout, a shutdown, `kill`, a
// hang-up, Ctrl+C) taken as a close of the program: the event loop ends and
// the start-up sequence finishes as after the close.
#pragma once

#include <memory>

namespace platform {

// While it lives, SIGTERM, SIGHUP and SIGINT end the application's event loop
// (and any modal box's loop within it) with status 0, in place of ending the
// process where it stands. Made after the QApplication, before the loop runs.
// A second signal ends the process at once, and so does SIGALRM when the end
// that the first began has not come 30 s later.
// A signal that the program was started with ignored (SIGHUP under nohup,
// SIGINT in a shell's background job) stays ignored. On Windows it does
// nothing: a console's close and Ctrl+C end the process as before.
class EndSignals {
  public:
    EndSignals();
    ~EndSignals();  // the signals' earlier handling again
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    // True once one of the signals has ended the loop: a loop started after
    // that would never be ended by it.
    bool received() const;

  private:
    struct Watch;
    std::unique_ptr<Watch> watch_;
};

}  // namespace platform
