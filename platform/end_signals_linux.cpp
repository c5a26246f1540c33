// SIGTERM, SIGHUP and SIGINT as a close of the program: the handler only
// writes the signal's number into a pipe (the one thing it may safely do), and
// the pipe's reading end, watched by the event loop, ends the loop.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <array>
#include <atomic>
#include <cerrno>

#include "platform/end_signals.h"

namespace platform {

namespace {

constexpr std::array<int, 3> end_signals = {SIGTERM, SIGHUP, SIGINT};

// The pipe, made with the first watch and open for the process's life: the
// handler stays until the process ends, and its writing end never becomes a
// closed descriptor, or another file's, under it. -1 until then.
int read_end = -1;
volatile sig_atomic_t write_end = -1;

// Once asked to end, the process ends: should its end hang (a library's
// teardown waiting on a server that has gone, or the display lost in the same
// moment, whose own end the toolkit takes), SIGALRM ends it the grace after
// the first signal. Set by that signal, for the process's life: the alarm is
// armed once. An atomic flag is always lock-free, so a handler may test and
// set it, also when two threads handle two signals in the same moment.
std::atomic_flag end_begun;

extern "C" void on_end_signal(int number) {
    const int saved = errno;
    if (!end_begun.test_and_set()) ::alarm(EndSignals::grace_s);
    const unsigned char byte = static_cast<unsigned char>(number);
    // Non-blocking: a full pipe already holds a request that is still unread.
    if (write_end >= 0 && ::write(write_end, &byte, 1) < 0) {
        // nothing else is safe here
    }
    errno = saved;
}

}  // namespace

struct EndSignals::Watch {
    QSocketNotifier* notifier = nullptr;
    bool received = false;
};

EndSignals::EndSignals() : watch_(std::make_unique<Watch>()) {
    Watch& watch = *watch_;
    if (read_end < 0) {
        std::array<int, 2> pipe_ends{-1, -1};
        if (::pipe2(pipe_ends.data(), O_CLOEXEC | O_NONBLOCK) != 0) return;
        read_end = pipe_ends[0];
        write_end = pipe_ends[1];
    }
    watch.notifier = new QSocketNotifier(read_end, QSocketNotifier::Read);
    QObject::connect(watch.notifier, &QSocketNotifier::activated, watch.notifier, [&watch] {
        unsigned char bytes[16];
        while (::read(read_end, bytes, sizeof bytes) > 0) {
        }
        watch.received = true;
        QCoreApplication::exit(0);
    });

    struct sigaction action {};
    action.sa_handler = on_end_signal;
    sigemptyset(&action.sa_mask);
    // The signal that came is handled once: sent again, it ends the process
    // at once, as it would have done. The other kinds keep this handler until
    // they come themselves.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int number : end_signals) {
        struct sigaction current {};
        if (::sigaction(number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
        ::sigaction(number, &action, nullptr);
    }
    // The alarm ends the process even when the program was started with
    // SIGALRM ignored or blocked, which a parent can hand down.
    struct sigaction alarm_default {};
    alarm_default.sa_handler = SIG_DFL;
    sigemptyset(&alarm_default.sa_mask);
    ::sigaction(SIGALRM, &alarm_default, nullptr);
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    ::pthread_sigmask(SIG_UNBLOCK, &alarm, nullptr);
}

// Only the notifier goes, with the application that it needs. The handling
// stays: this goes as the process ends, whose rest (the application's
// teardown, static destructors) is bounded by the alarm as well, and a second
// signal of another kind during it is still the same request.
EndSignals::~EndSignals() { delete watch_->notifier; }

bool EndSignals::received() const { return watch_->received; }

}  // namespace platform
