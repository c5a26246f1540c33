// Outside programs for real-component tests: bounded commands and daemons that
// never outlive the test.
#include "platform/testing/child_process.h"

#ifdef Q_OS_LINUX
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>
#endif

namespace {

// A child the test starts dies with the test process, even when the test
// crashes (Linux only; elsewhere stop() is all there is).
void tie_to_this_process(QProcess& process) {
#ifdef Q_OS_LINUX
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#else
    Q_UNUSED(process);
#endif
}

}  // namespace

CommandResult run_command(const QString& program, const QStringList& arguments, int timeout_ms,
                          const QProcessEnvironment& environment) {
    CommandResult result;
    QProcess process;
    tie_to_this_process(process);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted(timeout_ms)) return result;
    process.closeWriteChannel();
    if (!process.waitForFinished(timeout_ms)) {
        process.kill();
        process.waitForFinished(2000);
        return result;
    }
    result.finished = process.exitStatus() == QProcess::NormalExit;
    result.exit_code = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

bool ChildDaemon::start(const QString& program, const QStringList& arguments, QString* error) {
#ifdef Q_OS_LINUX
    // And in a process group of its own: when a group loses its last process
    // whose parent is outside it (a run whose starting shell has ended), the
    // system continues every stopped process of the group, and a test that
    // stops a daemon on purpose would otherwise share the whole run's group.
    process_.setChildProcessModifier([] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::setpgid(0, 0);
    });
#else
    tie_to_this_process(process_);
#endif
    process_.start(program, arguments);
    if (process_.waitForStarted(5000)) return true;
    if (error) *error = program + ": " + process_.errorString();
    return false;
}

void ChildDaemon::stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (process_.waitForFinished(3000)) return;
    process_.kill();
    process_.waitForFinished(3000);
}
