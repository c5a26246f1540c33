// How soon a start is heard: starts "Tick Tock" once a second through a
// player and measures, on the monitor of a null sink of a PulseAudio server of
// its own (norewinds=1), the delay from each call to the first audible sample
// of that start. A start that nothing answers within half a second is lost.
//
//   sound_latency [STARTS] [PLAYER...]   (default 50 starts; players: program
//                                         paplay effects reload; about
//                                         STARTS + 5 seconds per player)
//
// SOUND_LATENCY_SPACING_MS sets another time between starts: above 5000 the
// program's output has paused for being idle before each start.
//
// program: the program's own player. paplay: a paplay process started at
// each call. effects: one QSoundEffect per file, loaded once, play() per
// start. reload: one QSoundEffect whose source is set again at every start.
// Each player runs in a process of its own.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSoundEffect>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <signal.h>
#include <spawn.h>
#include <vector>

#include "platform/sound_player.h"
#include "platform/testing/child_process.h"
#include "platform/testing/program_folder.h"
#include "platform/testing/sound_monitor.h"

extern char** environ;

namespace {

const char* const sink = "tavrin_bench";
const char* const sound = "sound_files/tick_tock.wav";
int spacing_ms = 1000;
constexpr int audible = 300;  // about -40 dBFS

int64_t steady_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string load_average() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// A player as a way to start the sound.
std::function<void()> make_player(const QString& name, QObject* owner) {
    if (name == "program") {
        SoundPlayer::instance().prepare();  // as the start-up does
        return [] { SoundPlayer::instance().play(sound); };
    }
    if (name == "paplay")
        return [] {
            pid_t pid;
            const char* argv[] = {"paplay", sound, nullptr};
            posix_spawnp(&pid, "paplay", nullptr, nullptr, const_cast<char**>(argv), environ);
        };
    const QUrl url = QUrl::fromLocalFile(QDir::current().absoluteFilePath(sound));
    if (name == "effects") {
        auto* effect = new QSoundEffect(owner);
        effect->setSource(url);
        return [effect] { effect->play(); };
    }
    if (name == "reload") {
        auto* effect = new QSoundEffect(owner);
        return [effect, url] {
            effect->stop();
            effect->setSource(url);
            effect->play();
        };
    }
    return {};
}

// One player's run, in this process: prints its line, returns false when it
// could not be measured.
bool measure(const QString& name, int starts) {
    QObject owner;
    const std::function<void()> play = make_player(name, &owner);
    if (!play) {
        std::fprintf(stderr, "unknown player %s\n", qPrintable(name));
        return false;
    }
    sound_monitor::Recorder recorder;
    if (!recorder.start(std::string(sink) + ".monitor")) return false;
    QElapsedTimer waited;
    waited.start();
    while (recorder.frames() < sound_monitor::rate / 2 && waited.elapsed() < 10000) QThread::msleep(20);

    std::vector<int64_t> calls;
    std::vector<int64_t> call_cost;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setSingleShot(true);
    const int64_t first = steady_ns() + 1000000000;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const int64_t called = steady_ns();
        play();
        call_cost.push_back(steady_ns() - called);
        calls.push_back(called);
        const int64_t due = first + int64_t(calls.size()) * spacing_ms * 1000000;
        if (int(calls.size()) < starts)
            ticker.start(int(std::max<int64_t>(0, (due - steady_ns()) / 1000000)));
        else
            QTimer::singleShot(1500, qApp, &QCoreApplication::quit);
    });
    ticker.start(1000);
    QCoreApplication::exec();
    recorder.stop();

    const std::vector<int16_t> left = recorder.left();
    std::vector<double> delays;
    std::vector<double> delivered;
    int lost = 0;
    for (const int64_t call : calls) {
        const int64_t from = recorder.frame_at_steady_ns(call);
        const int64_t heard =
            sound_monitor::first_loud_frame(left, from - sound_monitor::rate / 100, from + sound_monitor::rate / 2,
                                            audible);
        if (heard < 0) {
            ++lost;
            continue;
        }
        delays.push_back(double(recorder.steady_ns_of(heard) - call) / 1e6);
        delivered.push_back(double(recorder.steady_ns_delivered(heard) - call) / 1e6);
    }
    std::sort(delays.begin(), delays.end());
    std::sort(delivered.begin(), delivered.end());
    std::sort(call_cost.begin(), call_cost.end());
    const auto at = [](const std::vector<double>& sorted, double quantile) {
        return sorted.empty() ? 0.0 : sorted[size_t(quantile * double(sorted.size() - 1))];
    };
    std::printf("%-8s starts %3d  heard %3zu  lost %3d   rendered: median %6.1f  p90 %6.1f  worst %6.1f ms"
                "   delivered: median %6.1f  worst %6.1f ms   call: median %.2f  worst %.2f ms\n",
                qPrintable(name), int(calls.size()), delays.size(), lost, at(delays, 0.5), at(delays, 0.9),
                at(delays, 1), at(delivered, 0.5), at(delivered, 1), double(call_cost[call_cost.size() / 2]) / 1e6,
                double(call_cost.back()) / 1e6);
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (const QByteArray spacing = qgetenv("SOUND_LATENCY_SPACING_MS"); spacing.toInt() > 0) spacing_ms = spacing.toInt();
    if (arguments.size() == 3 && arguments[0] == "--measure") return measure(arguments[1], arguments[2].toInt()) ? 0 : 1;

    int starts = 50;
    if (!arguments.isEmpty() && arguments[0].toInt() > 0) starts = arguments.takeFirst().toInt();
    if (arguments.isEmpty()) arguments = QStringList{"program", "paplay"};
    for (const char* tool : {"pulseaudio", "pactl", "parec", "paplay"})
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            std::printf("%s is not installed: nothing measured\n", tool);
            return 0;
        }

    QTemporaryDir runtime;
    QTemporaryDir home;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    qputenv("HOME", home.path().toUtf8());
    qunsetenv("PULSE_SERVER");
    ChildDaemon pulse;
    QString error;
    if (!pulse.start("pulseaudio",
                     {"--daemonize=no", "--use-pid-file=no", "--exit-idle-time=-1", "--disallow-exit", "-n",
                      "--load=module-null-sink sink_name=" + QString(sink) + " norewinds=1",
                      "--load=module-native-protocol-unix", "--log-target=stderr"},
                     &error)) {
        std::printf("no sound server: %s\n", qPrintable(error));
        return 0;
    }
    bool ready = false;
    for (int attempt = 0; attempt < 50 && !ready; ++attempt) {
        ready = run_command("pactl", {"info"}, 2000).ok();
        if (!ready) QThread::msleep(200);
    }
    if (!ready || !run_command("pactl", {"set-default-sink", sink}, 2000).ok()) {
        std::printf("the sound server did not start: nothing measured\n");
        return 0;
    }

    QDir::setCurrent(ProgramFolderCopy::built_program_dir());
    std::printf("%d starts of %s, one every %d ms; %d processors; load average %s\n", starts, sound, spacing_ms,
                QThread::idealThreadCount(), load_average().c_str());
    std::fflush(stdout);
    for (const QString& name : arguments) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {"--measure", name, QString::number(starts)});
        child.waitForFinished(-1);
        if (child.exitCode() != 0) std::printf("%-8s could not be measured\n", qPrintable(name));
    }
    std::printf("load average after: %s\n", load_average().c_str());
    return 0;
}
