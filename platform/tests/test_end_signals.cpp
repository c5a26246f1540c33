// The end signals on a process of their own whose end hangs on purpose, also
// after its EndSignals and application are gone: the first signal's alarm
// ends it the grace later, whatever signal of another kind comes during the
// end, and the same signal again ends it at once; either way its last words,
// the latest set, are on its standard error, and an end that comes by itself
// says none.
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/end_signals.h"
#include "platform/testing/child_process.h"

namespace {

const char* const child_variable = "TAVRIN_END_SIGNALS_CHILD";
// Set for a child started as under a parent that ignores SIGALRM and blocks it.
const char* const alarm_ignored_variable = "TAVRIN_END_SIGNALS_ALARM_IGNORED";
// Set for a child whose end hangs after its EndSignals and application are
// gone (as the program's teardown and static destructors come after them);
// a number N > 0 ends that hang, with status 0, once N signals were handled.
const char* const torn_down_variable = "TAVRIN_END_SIGNALS_TORN_DOWN";
constexpr int grace_ms = int(platform::EndSignals::grace_s) * 1000;
// What the child sets as its last words, after others that it replaces.
const char* const last_words = "Tavrin: 1 analysis record could not be stored. It is lost:\n  the record\n";

void say(const char* line) {
    std::puts(line);
    std::fflush(stdout);
}

// The child's end, said to begin with "loop ended": it says "handled" after
// each signal that it handled and outlived, and finishes with status 0 once
// it has outlived `outlived` of them (0: never).
int hang(sigset_t ends, int outlived) {
    // Held until the wait: a signal sent once "loop ended" is read cannot
    // come before the wait that says it was handled.
    sigset_t open;
    sigdelset(&ends, SIGALRM);
    ::sigprocmask(SIG_BLOCK, &ends, &open);
    say("loop ended");
    for (int handled = 0; outlived == 0 || handled < outlived; ++handled) {
        ::sigsuspend(&open);
        say("handled");
    }
    return 0;
}

// The child: the end signals taken ("taken"), the loop run until one of them
// ends it, then an end that hangs, with the EndSignals and the application
// still there or, torn down, after both.
int hung_end(int argc, char** argv) {
    // Each at its default, whatever the test was started with (a shell's
    // background job starts with SIGINT ignored).
    sigset_t ends;
    sigemptyset(&ends);
    for (const int number : {SIGTERM, SIGHUP, SIGINT, SIGALRM}) {
        ::signal(number, SIG_DFL);
        sigaddset(&ends, number);
    }
    ::sigprocmask(SIG_UNBLOCK, &ends, nullptr);
    if (qEnvironmentVariableIsSet(alarm_ignored_variable)) {
        ::signal(SIGALRM, SIG_IGN);
        sigset_t alarm;
        sigemptyset(&alarm);
        sigaddset(&alarm, SIGALRM);
        ::sigprocmask(SIG_BLOCK, &alarm, nullptr);
    }
    const bool torn_down = qEnvironmentVariableIsSet(torn_down_variable);
    {
        QCoreApplication application(argc, argv);
        platform::EndSignals end_signals;
        for (const char* words : {"words replaced\n", "", "words replaced again\n", last_words})
            platform::EndSignals::set_last_words(words);
        say("taken");
        if (application.exec() != 0) return 3;
        if (!torn_down) return hang(ends, 0);
    }
    return hang(ends, qEnvironmentVariableIntValue(torn_down_variable));
}

const char* signal_name(int number) {
    switch (number) {
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        case SIGINT:
            return "SIGINT";
        case SIGALRM:
            return "SIGALRM";
        default:
            return "another signal";
    }
}

// One child whose end hangs, seen from the test.
class HungEnd {
  public:
    // Starts the child and waits until it has taken the signals. Torn down,
    // its end hangs after its EndSignals and application are gone, and
    // finishes once it has outlived `outlived` signals (0: never).
    void start(bool alarm_ignored = false, bool torn_down = false, int outlived = 0) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(child_variable, "1");
        if (alarm_ignored) environment.insert(alarm_ignored_variable, "1");
        if (torn_down) environment.insert(torn_down_variable, QString::number(outlived));
        process().setProcessEnvironment(environment);
        QObject::connect(&process(), &QProcess::finished, [this] { ended_ms_ = since_first_.elapsed(); });
        QString error;
        QVERIFY2(child_.start(QCoreApplication::applicationFilePath(), {}, &error), qPrintable(error));
        QVERIFY2(next_line_is("taken"), qPrintable(what_it_said()));
    }

    void send(int number) {
        if (!since_first_.isValid()) since_first_.start();
        QVERIFY2(::kill(pid_t(process().processId()), number) == 0,
                 qPrintable(QString("%1 could not be sent").arg(signal_name(number))));
    }

    // True once the child's next line of output is `line`, within a minute.
    bool next_line_is(const char* line) {
        QElapsedTimer waited;
        waited.start();
        while (!process().canReadLine()) {
            if (process().state() == QProcess::NotRunning || waited.elapsed() > 60000) return false;
            process().waitForReadyRead(1000);
        }
        const QByteArray got = process().readLine().trimmed();
        said_ += got + '\n';
        return got == line;
    }

    bool ended() const { return ended_ms_ >= 0; }
    // Its standard error so far.
    QString standard_error() {
        error_ += process().readAllStandardError();
        return QString::fromUtf8(error_);
    }
    // Its standard error, once it has ended, is exactly `expected`.
    bool said_on_standard_error(const QString& expected) {
        if (standard_error() == expected) return true;
        qWarning("standard error: \"%s\", not \"%s\"", qPrintable(standard_error()), qPrintable(expected));
        return false;
    }
    // The signal that ended the child, or 0 when it ended with a status.
    int ending_signal() { return process().exitStatus() == QProcess::CrashExit ? process().exitCode() : 0; }
    bool ended_with_status_0() { return ended() && !ending_signal() && process().exitCode() == 0; }
    qint64 ended_ms() const { return ended_ms_; }

    QString what_it_said() {
        said_ += process().readAllStandardOutput();
        QString text = "the child said:\n" + QString::fromUtf8(said_);
        if (process().state() == QProcess::NotRunning)
            text += ending_signal() ? QString("and was ended by %1").arg(signal_name(ending_signal()))
                                    : QString("and ended with status %1").arg(process().exitCode());
        return text;
    }

  private:
    QProcess& process() { return child_.process(); }

    ChildDaemon child_;
    QElapsedTimer since_first_;
    qint64 ended_ms_ = -1;
    QByteArray said_;
    QByteArray error_;
};

}  // namespace

class EndSignalsTest : public QObject {
    Q_OBJECT
  private slots:
    void the_alarm_ends_a_hung_end();
    void the_same_signal_again_ends_at_once_data();
    void the_same_signal_again_ends_at_once();
    void another_kind_after_the_teardown_is_the_same_request_data();
    void another_kind_after_the_teardown_is_the_same_request();
};

// Every case at once, so that the grace is waited for once: each child is
// ended by SIGALRM the grace after its first signal, not before, and not
// later for a signal of another kind that came during the end.
void EndSignalsTest::the_alarm_ends_a_hung_end() {
    struct Case {
        const char* name;
        int first;
        int second;       // 0: none
        int second_at_s;  // after the first
        bool alarm_ignored = false;
        bool torn_down = false;  // the end hangs after the EndSignals and the application
    };
    // A second signal that moved the alarm would end its child 20 s late.
    const std::vector<Case> cases = {
        {"SIGTERM alone", SIGTERM, 0, 0},
        {"SIGTERM and SIGHUP together (a logout)", SIGTERM, SIGHUP, 0},
        {"SIGTERM, then SIGINT 20 s later", SIGTERM, SIGINT, 20},
        {"SIGHUP, then SIGTERM 20 s later", SIGHUP, SIGTERM, 20},
        {"SIGTERM, started with SIGALRM ignored and blocked", SIGTERM, 0, 0, true},
        {"SIGTERM, started with SIGALRM ignored and blocked, torn down", SIGTERM, 0, 0, true, true},
        {"SIGHUP, then SIGTERM 20 s later, torn down", SIGHUP, SIGTERM, 20, false, true},
    };
    std::vector<std::unique_ptr<HungEnd>> children;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        children.push_back(std::make_unique<HungEnd>());
        children.back()->start(cases[i].alarm_ignored, cases[i].torn_down);
        if (QTest::currentTestFailed()) return;
    }
    QElapsedTimer since_first;
    since_first.start();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        children[i]->send(cases[i].first);
        if (cases[i].second && cases[i].second_at_s == 0) children[i]->send(cases[i].second);
    }
    for (std::size_t i = 0; i < cases.size(); ++i)
        QVERIFY2(
            children[i]->next_line_is("loop ended"),
            qPrintable(QString(cases[i].name) + ": the loop did not end; " + children[i]->what_it_said()));
    QTest::qWait(std::max(0, 20000 - int(since_first.elapsed())));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (!cases[i].second || cases[i].second_at_s == 0) continue;
        QVERIFY2(!children[i]->ended(),
                 qPrintable(QString(cases[i].name) + ": ended before the second signal; " +
                            children[i]->what_it_said()));
        children[i]->send(cases[i].second);
    }
    const auto all_ended = [&] {
        for (const auto& child : children)
            if (!child->ended()) return false;
        return true;
    };
    static_cast<void>(QTest::qWaitFor(all_ended, grace_ms + 60000));  // each is checked below
    for (std::size_t i = 0; i < cases.size(); ++i) {
        HungEnd& child = *children[i];
        const QString name = cases[i].name;
        QVERIFY2(
            child.ended(),
            qPrintable(name +
                       QString(": not ended %1 s after the first signal; ").arg((grace_ms + 60000) / 1000) +
                       child.what_it_said()));
        const QString when = QString(" %1 s after the first signal; ").arg(double(child.ended_ms()) / 1000.0);
        QVERIFY2(child.ending_signal() == SIGALRM,
                 qPrintable(name + ": ended" + when + child.what_it_said()));
        QVERIFY2(child.ended_ms() >= grace_ms - 1000,
                 qPrintable(name + ": SIGALRM came before the grace, " + when + child.what_it_said()));
        QVERIFY2(child.ended_ms() < grace_ms + 10000,
                 qPrintable(name + ": SIGALRM came later than the grace after the first signal," + when +
                            child.what_it_said()));
        QVERIFY2(child.said_on_standard_error(last_words), qPrintable(name + ": not the last words"));
    }
}

void EndSignalsTest::the_same_signal_again_ends_at_once_data() {
    QTest::addColumn<QList<int>>("sent");
    QTest::addColumn<bool>("torn_down");
    QTest::newRow("SIGTERM twice") << QList<int>{SIGTERM, SIGTERM} << false;
    QTest::newRow("SIGHUP twice") << QList<int>{SIGHUP, SIGHUP} << false;
    QTest::newRow("SIGINT twice") << QList<int>{SIGINT, SIGINT} << false;
    QTest::newRow("SIGTERM, SIGHUP, SIGHUP") << QList<int>{SIGTERM, SIGHUP, SIGHUP} << false;
    QTest::newRow("SIGHUP, SIGTERM, SIGTERM") << QList<int>{SIGHUP, SIGTERM, SIGTERM} << false;
    QTest::newRow("SIGTERM, SIGINT, SIGTERM") << QList<int>{SIGTERM, SIGINT, SIGTERM} << false;
    QTest::newRow("SIGTERM, SIGHUP, SIGHUP, torn down") << QList<int>{SIGTERM, SIGHUP, SIGHUP} << true;
}

// Each signal but the last is handled and outlived (the first ends the loop);
// the last, a repeat, ends the child itself: had it been handled, the alarm
// would have ended the child the grace later.
void EndSignalsTest::the_same_signal_again_ends_at_once() {
    QFETCH(QList<int>, sent);
    QFETCH(bool, torn_down);
    HungEnd child;
    child.start(false, torn_down);
    if (QTest::currentTestFailed()) return;
    for (qsizetype i = 0; i + 1 < sent.size(); ++i) {
        child.send(sent[i]);
        const char* const expected = i == 0 ? "loop ended" : "handled";
        QVERIFY2(child.next_line_is(expected),
                 qPrintable(QString("after %1, no \"%2\"; ").arg(signal_name(sent[i]), expected) +
                            child.what_it_said()));
    }
    child.send(sent.back());
    QVERIFY2(QTest::qWaitFor([&] { return child.ended(); }, grace_ms + 60000),
             qPrintable(QString("not ended after the last signal; ") + child.what_it_said()));
    QVERIFY2(child.ending_signal() == sent.back(),
             qPrintable(QString("ended not by %1 but %2 s after the first signal; ")
                            .arg(signal_name(sent.back()))
                            .arg(double(child.ended_ms()) / 1000.0) +
                        child.what_it_said()));
    QVERIFY(child.said_on_standard_error(last_words));
}

void EndSignalsTest::another_kind_after_the_teardown_is_the_same_request_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::newRow("SIGTERM, then SIGHUP (a logout)") << SIGTERM << SIGHUP;
    QTest::newRow("SIGHUP, then SIGINT") << SIGHUP << SIGINT;
    QTest::newRow("SIGINT, then SIGTERM") << SIGINT << SIGTERM;
}

// A signal of another kind that comes once the EndSignals and the application
// are gone, the end going on after them, is still the same request: the end
// outlives it and finishes with status 0.
void EndSignalsTest::another_kind_after_the_teardown_is_the_same_request() {
    QFETCH(int, first);
    QFETCH(int, second);
    HungEnd child;
    child.start(false, true, 1);
    if (QTest::currentTestFailed()) return;
    child.send(first);
    QVERIFY2(child.next_line_is("loop ended"),
             qPrintable(QString("after %1, no teardown; ").arg(signal_name(first)) + child.what_it_said()));
    child.send(second);
    QVERIFY2(QTest::qWaitFor([&] { return child.ended(); }, grace_ms + 60000),
             qPrintable(QString("not ended after %1; ").arg(signal_name(second)) + child.what_it_said()));
    QVERIFY2(child.ended_with_status_0(),
             qPrintable(QString("%1 after the teardown: ").arg(signal_name(second)) + child.what_it_said()));
    QVERIFY(child.said_on_standard_error(""));
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(child_variable)) return hung_end(argc, argv);
    QCoreApplication application(argc, argv);
    EndSignalsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_end_signals.moc"
