// SIGTERM, SIGHUP and SIGINT as a close of the program: the handler only
// writes the signal's number into a pipe (the one thing it may safely do), and
// the pipe's reading end, watched by the event loop, ends the loop. Where the
// process ends at once instead, the handler writes the last words, made
// beforehand, to standard error and ends it as the signal does.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <array>
#include <atomic>
#include <cerrno>
#include <deque>
#include <memory>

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

// Set by the first of each kind: that kind again ends the process at once.
std::array<std::atomic_flag, end_signals.size()> seen;

// The last words as a handler reads them: one text, never changed once
// published. A new text is published whole, by the pointer; the texts before
// it stay for a while, so that a handler on another thread still writing one
// never reads freed memory.
struct Words {
    std::unique_ptr<char[]> text;
    size_t size = 0;
};
std::atomic<const Words*> last_words{nullptr};
static_assert(std::atomic<const Words*>::is_always_lock_free);

void say_last_words() {
    const Words* words = last_words.load();
    if (!words) return;
    size_t written = 0;
    while (written < words->size) {
        const ssize_t n = ::write(STDERR_FILENO, words->text.get() + written, words->size - written);
        if (n > 0)
            written += static_cast<size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return;
    }
}

// Gives `number` the handler (or SIG_DFL) and unblocks it in this thread.
// Safe in a signal handler.
void handle_unblocked(int number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(number, &action, nullptr);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, number);
    ::pthread_sigmask(SIG_UNBLOCK, &just_this, nullptr);
}

// Ends the process as `number` does by default, its last words said first.
// Called from a handler of that signal, where it is blocked: unblocked, its
// default action comes at the raise.
void end_now(int number) {
    say_last_words();
    handle_unblocked(number, SIG_DFL);
    ::raise(number);
}

extern "C" void on_end_signal(int number) {
    const int saved = errno;
    if (!end_begun.test_and_set()) ::alarm(EndSignals::grace_s);
    for (size_t i = 0; i < end_signals.size(); ++i)
        if (end_signals[i] == number && seen[i].test_and_set()) end_now(number);
    const unsigned char byte = static_cast<unsigned char>(number);
    // Non-blocking: a full pipe already holds a request that is still unread.
    if (write_end >= 0 && ::write(write_end, &byte, 1) < 0) {
        // nothing else is safe here
    }
    errno = saved;
}

extern "C" void on_alarm(int number) { end_now(number); }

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
    // The signal that came is handled once: sent again, the handler ends the
    // process at once, as the signal would have done.
    action.sa_flags = SA_RESTART;
    for (const int number : end_signals) {
        struct sigaction current {};
        if (::sigaction(number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
        ::sigaction(number, &action, nullptr);
    }
    // The alarm ends the process even when the program was started with
    // SIGALRM ignored or blocked, which a parent can hand down.
    handle_unblocked(SIGALRM, on_alarm);
}

// Only the notifier goes, with the application that it needs. The handling
// stays: this goes as the process ends, whose rest (the application's
// teardown, static destructors) is bounded by the alarm as well, and a second
// signal of another kind during it is still the same request.
EndSignals::~EndSignals() { delete watch_->notifier; }

bool EndSignals::received() const { return watch_->received; }

void EndSignals::set_last_words(const std::string& words) {
    // Only the main thread publishes: the texts published stay until three
    // newer ones have come, long after a handler that read one has written it,
    // and are never freed by the static destructors, during which the alarm
    // can still come.
    static auto* const published = new std::deque<std::unique_ptr<Words>>;
    const Words* current = nullptr;
    if (!words.empty()) {
        auto made = std::make_unique<Words>();
        made->text = std::make_unique<char[]>(words.size());
        words.copy(made->text.get(), words.size());
        made->size = words.size();
        current = made.get();
        published->push_back(std::move(made));
    }
    last_words.store(current);
    while (published->size() > 3) published->pop_front();
}

}  // namespace platform
