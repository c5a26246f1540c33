// The system's requests to end the program (a logout, a shutdown, `kill`, a
// hang-up, Ctrl+C) taken as a close of the program: the event loop ends and
// the start-up sequence finishes as after the close.
#pragma once

#include <memory>
#include <string>

namespace platform {

// While it lives, SIGTERM, SIGHUP and SIGINT end the application's event loop
// (and any modal box's loop within it) with status 0, in place of ending the
// process where it stands. Made after the QApplication, before the loop runs.
// Their handling below holds until the process ends, also through the
// application's teardown and the static destructors after this has gone.
//
// The first of them begins the end and arms SIGALRM, which ends the process
// (a shell sees status 142) when that end has not come `grace_s` seconds
// later; nothing arms it again. During the end:
// - the same signal again ends the process at once;
// - a signal of another kind is the same request (a logout sends SIGTERM and
//   SIGHUP together): it neither ends the process at once nor moves the
//   alarm, so the end goes on (the store's last try, the records it could not
//   take written to standard error) and comes at the latest `grace_s` seconds
//   after the first signal; that kind sent again ends the process at once.
// Whenever the process is ended so, at once or by the alarm (or by a SIGALRM
// from elsewhere), its last words (set_last_words) are written to standard
// error first, whatever the program was doing: nothing that the program still
// held goes unsaid.
// A signal that the program was started with ignored (SIGHUP under nohup,
// SIGINT in a shell's background job) stays ignored; SIGALRM alone is taken
// whatever it was started with, and unblocked, so that the alarm always ends
// the process. On Windows it does nothing: a console's close and Ctrl+C end
// the process as before, and there are no last words.
class EndSignals {
  public:
    // How long an end may take, from the first signal, before SIGALRM ends
    // the process.
    static constexpr unsigned int grace_s = 30;

    EndSignals();
    ~EndSignals();  // before the QApplication; the handling and an armed alarm stay
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    // True once one of the signals has ended the loop: a loop started after
    // that would never be ended by it.
    bool received() const;

    // What standard error is told when the process is ended before its end
    // could say it (the same signal again, the alarm): the text as it stands
    // now, replacing the one before; empty for nothing. Kept for the
    // process's life, also before and after an EndSignals lives. Not for a
    // signal handler: it allocates.
    static void set_last_words(const std::string& words);

  private:
    struct Watch;
    std::unique_ptr<Watch> watch_;
};

}  // namespace platform
