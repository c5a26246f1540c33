// Desktop notifications on Linux: each one is sent by tavrin_notify, a small
// program of the program folder, in a process of its own, so that nothing in
// this process waits on the session bus, whatever the bus does.
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/bus_probe.h"
#include "platform/notifier.h"
#include "platform/notify/show_by_clock.h"

namespace {

const char* const helper_name = "tavrin_notify";
// How often a running sender is looked at, to reap it once it has ended.
const int reap_interval_ms = 100;
// How long after its time-up a notification may still be shown when it has
// no display time of its own (the service decides it), or one of 0 (shown
// until it is closed): the schedule timer's display time, and the time the
// Windows notifier shows one without a display time for.
const qint64 show_within_default_ms = 10000;

void (*sender_started_hook)(qint64 pid) = nullptr;

QString icon_path(const QString& icon) {
    if (icon.isEmpty()) return icon;
    return QDir::cleanPath(QDir::current().absoluteFilePath(icon));
}

int expire_timeout_ms(const std::optional<int>& timeout_s) {
    if (!timeout_s) return -1;  // the service decides
    return static_cast<int>(std::clamp<qint64>(qint64(*timeout_s) * 1000, 0, INT_MAX));
}

// A notification that cannot be shown within its display time of its time-up
// is not shown at all: shown later, it would tell of a time-up long gone.
qint64 show_within_ms(const std::optional<int>& timeout_s) {
    if (!timeout_s || *timeout_s <= 0) return show_within_default_ms;
    return qint64(*timeout_s) * 1000;
}

// The sender in the program folder: beside this library, which the program
// loads from there.
const QByteArray& helper_path() {
    static const QByteArray path = [] {
        Dl_info info{};
        if (::dladdr(reinterpret_cast<const void*>(&icon_path), &info) != 0 && info.dli_fname &&
            info.dli_fname[0] == '/')
            return QFile::encodeName(QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath()) + '/' +
                   helper_name;
        return QFile::encodeName(QCoreApplication::applicationDirPath()) + '/' + helper_name;
    }();
    return path;
}

// In the child, before it starts the sender: every signal that this process
// catches (the end signals among them, whose handler would write into this
// process's pipe and end its loop) goes back to its default. An ignored one
// stays ignored, as the start of a program keeps it: a program started with
// SIGHUP ignored (under nohup) gives its sender the same. System calls alone.
void default_caught_signals() {
    struct sigaction by_default {};
    by_default.sa_handler = SIG_DFL;
    sigemptyset(&by_default.sa_mask);
    for (int number = 1; number < NSIG; ++number) {
        struct sigaction current {};
        if (::sigaction(number, nullptr, &current) != 0)
            continue;  // none to have (SIGKILL, the C library's own)
        if (current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN)
            ::sigaction(number, &by_default, nullptr);
    }
}

// Starts the sender with `arguments` (no shell in between) and gives its pid,
// or -1. Its standard input is /dev/null; it shares this process's standard
// output and error, where whatever it says goes as the program's own does,
// and no other file of this process; it dies with the thread that started it.
// No signal reaches it before it has none of this process's handlers.
pid_t start_sender(const QList<QByteArray>& arguments) {
    const QByteArray& program = helper_path();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.constData()));
    for (const QByteArray& argument : arguments) argv.push_back(const_cast<char*>(argument.constData()));
    argv.push_back(nullptr);
    sigset_t no_signals;
    sigemptyset(&no_signals);
    sigset_t all_signals;
    sigfillset(&all_signals);
    const long open_max = ::sysconf(_SC_OPEN_MAX);
    const int fd_limit = int(std::clamp<long>(open_max, 3, 65536));
    const pid_t parent = ::getpid();
    const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // The child is made with every signal blocked and unblocks them only once
    // it has none of this process's handlers; a signal meanwhile waits.
    sigset_t mask_before;
    ::pthread_sigmask(SIG_SETMASK, &all_signals, &mask_before);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // In the child of a process with threads: system calls alone until exec.
        default_caught_signals();
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);  // the program went before the line above
        if (nothing >= 0) ::dup2(nothing, STDIN_FILENO);
        if (::close_range(3, ~0U, 0) != 0)
            for (int fd = 3; fd < fd_limit; ++fd) ::close(fd);
        ::sigprocmask(SIG_SETMASK, &no_signals, nullptr);
        ::execv(program.constData(), argv.data());
        ::_exit(127);
    }
    ::pthread_sigmask(SIG_SETMASK, &mask_before, nullptr);
    if (nothing >= 0) ::close(nothing);
    if (pid > 0 && sender_started_hook) sender_started_hook(pid);
    return pid;
}

// A notification waiting for its sender: the sender's arguments, the last
// of them its time to be shown by.
struct Waiting {
    QList<QByteArray> arguments;
    qint64 show_by_ms;
};

// The notifications of the desktop's notification service, one sender process
// at a time, in the order they were asked for. Nothing here waits on a sender:
// one that has ended is reaped by a timer of the caller's thread, and at the
// end of the application object (or of this notifier) one still running is
// killed and reaped, and those still waiting are dropped. Without a session
// bus there is no notification. A notification is shown within its display
// time of the moment it is asked for (the time-up) or not at all: one still
// waiting then is dropped, and a sender ends itself at that time.
class ProcessNotifier : public Notifier {
  public:
    ProcessNotifier() { current = this; }
    ~ProcessNotifier() override {
        end_senders();
        current = nullptr;
    }
    ProcessNotifier(const ProcessNotifier&) = delete;
    ProcessNotifier& operator=(const ProcessNotifier&) = delete;

    void notify(const Notification& n) override {
        const QByteArray address = platform::session_bus_address();
        if (address.isEmpty()) return;
        const qint64 show_by_ms = notify::monotonic_ms() + show_within_ms(n.timeout_s);
        waiting_.append({{address, n.app_name.toUtf8(), icon_path(n.app_icon).toUtf8(), n.title.toUtf8(),
                          n.message.toUtf8(), QByteArray::number(expire_timeout_ms(n.timeout_s)),
                          QByteArray::number(show_by_ms)},
                         show_by_ms});
        if (!ends_with_application_) {
            ends_with_application_ = true;
            qAddPostRoutine([] {
                if (current) current->end_senders();
            });
        }
        reap();
    }

  private:
    // Reaps the running sender once it has ended and starts the next.
    void reap() {
        if (running_ > 0) {
            const pid_t done = ::waitpid(running_, nullptr, WNOHANG);
            if (done == 0 || (done < 0 && errno == EINTR)) return;
            running_ = 0;  // ended, or reaped by someone else
        }
        while (running_ <= 0 && !waiting_.isEmpty()) {
            const Waiting next = waiting_.takeFirst();
            if (notify::monotonic_ms() < next.show_by_ms) running_ = start_sender(next.arguments);
        }
        if (running_ <= 0) {
            if (timer_) timer_->stop();
            return;
        }
        if (!timer_) {
            timer_ = std::make_unique<QTimer>();
            QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] { reap(); });
        }
        if (!timer_->isActive()) timer_->start(reap_interval_ms);
    }

    void end_senders() {
        waiting_.clear();
        timer_.reset();
        ends_with_application_ = false;
        if (running_ <= 0) return;
        ::kill(running_, SIGKILL);
        while (::waitpid(running_, nullptr, 0) < 0 && errno == EINTR) {
        }
        running_ = 0;
    }

    static inline ProcessNotifier* current = nullptr;  // for the end of the application object
    QList<Waiting> waiting_;                           // in order
    pid_t running_ = 0;
    std::unique_ptr<QTimer> timer_;
    bool ends_with_application_ = false;
};

}  // namespace

Notifier& system_notifier() {
    static ProcessNotifier notifier;
    return notifier;
}

void set_sender_started_hook(void (*hook)(qint64 pid)) { sender_started_hook = hook; }
