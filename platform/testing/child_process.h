// Outside programs that a real-component test runs: short commands with a
// time bound, and daemons that live as long as the test and never outlive it.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

struct CommandResult {
    bool finished = false;  // ended on its own within the time bound
    int exit_code = -1;
    QByteArray out;
    QByteArray err;
    bool ok() const { return finished && exit_code == 0; }
};

// Runs `program` and waits at most `timeout_ms` for it; a command still running
// then is killed.
CommandResult run_command(const QString& program, const QStringList& arguments, int timeout_ms = 10000,
                          const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// A daemon started by the test. It is told to die with the test process
// (even if the test crashes) and is ended, by its own pid, when this goes.
class ChildDaemon {
  public:
    ChildDaemon() = default;
    ~ChildDaemon() { stop(); }
    ChildDaemon(const ChildDaemon&) = delete;
    ChildDaemon& operator=(const ChildDaemon&) = delete;

    // Starts the daemon; false (with `error` set) when it could not start.
    bool start(const QString& program, const QStringList& arguments, QString* error);
    // Ends the daemon: asks, then kills after a short wait. Harmless when it
    // was never started or has ended.
    void stop();
    bool running() const { return process_.state() != QProcess::NotRunning; }
    QProcess& process() { return process_; }

  private:
    QProcess process_;
};
