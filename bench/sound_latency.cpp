// How soon a start is heard: starts a sound once a second through a player
// and measures, on the monitor of a null sink of a PulseAudio server of its
// own (norewinds=1), the delay from each call to the place where that sound's
// own beginning (its first 0.2 s) is found in the recording. A start that is
// not found within half a second is lost: a player that loses any says so on
// a line of its own, and the run exits with status 1. Each sound heard is
// also compared, sample by sample, with its file, up to the next start or its
// own end: a sound that does not match was broken up (a gap of silence in it,
// or a part missing), and its line says how many were and the longest gap.
//
//   cmake --preset bench && cmake --build --preset bench
//   build/bench/bench/sound_latency [STARTS] [PLAYER...]
//       (default 50 starts; players: program replacing preview paplay
//        effects reload; about STARTS + 5 seconds per player)
//
// SOUND_LATENCY_SPACING_MS sets another time between starts: the program's
// output pauses for being idle 5 s after a sound ended, so from 5850 ms on
// "program" starts each sound against or after that pause.
//
// program: what a timer's tick does with "Tick Tock" (timerkit::play_sound),
// after the start-up's prepare(); the sound (0.85 s) has ended before the
// next start, so each start comes after silence. replacing: the same with
// "Clock Chime" (1.85 s), so each start replaces the chime still ringing.
// preview: the Settings window's preview as the operator gives it, a choice
// in the sound list (offscreen): Down opens the closed list, Down or Up moves
// between "Tick Tock" and "Ticking Clock" in the opened one, and Return
// chooses; measured from the Return on. paplay: a paplay process started at
// each call. effects: one QSoundEffect per file, loaded once, play() per
// start. reload: one QSoundEffect whose source is set again at every start.
// Each player runs in a process of its own.
#include <signal.h>
#include <spawn.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSoundEffect>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "frontdesk/testing/main_window_fixture.h"
#include "platform/sound_player.h"
#include "platform/testing/child_process.h"
#include "platform/testing/program_folder.h"
#include "platform/testing/sound_monitor.h"
#include "timerkit/timer_steps.h"

extern char** environ;

namespace {

const char* const sink = "tavrin_bench";
const char* const sound = "sound_files/tick_tock.wav";
const char* const chime = "sound_files/clock_chime.wav";
int spacing_ms = 1000;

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

// The samples of a program sound file (16-bit mono PCM at the recording's
// rate, as the program folder's files are), at most `frames` of them; empty
// when unreadable.
std::vector<int16_t> samples_of(const QString& file, qsizetype frames = -1) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return {};
    const QByteArray wav = in.readAll();
    const qsizetype data = wav.indexOf("data");
    if (data < 0) return {};
    qsizetype count = (wav.size() - data - 8) / 2;
    if (frames >= 0) count = std::min(count, frames);
    std::vector<int16_t> samples(size_t(std::max<qsizetype>(count, 0)));
    std::memcpy(samples.data(), wav.constData() + data + 8, samples.size() * 2);
    return samples;
}

// The first 0.2 s: what marks where the file starts in a recording.
std::vector<int16_t> clip_of(const QString& file) { return samples_of(file, sound_monitor::rate / 5); }

// The Settings window's sound list in a main window on a store of its own,
// as the start-up leaves the player, on "Tick Tock".
struct PreviewWindow {
    MainWindowFixture fixture;
    QComboBox* list = nullptr;
    bool down = true;

    PreviewWindow() {
        const QDir built(ProgramFolderCopy::built_program_dir());
        QDir().mkdir("sound_files");
        for (const QString& file : program_sound_files()) QFile::copy(built.filePath(file), file);
        SoundPlayer::instance().prepare();
        fixture.w().tavrin_settings();
        list = fixture.w().settings_dialog().enable_sound_list();
        list->setCurrentIndex(list->findText("Tick Tock"));
        list->setFocus();
    }
    // The operator's choice of the other sound; gives the file it starts and
    // sets `called` to the time of the Return that chooses it.
    QString choose(int64_t& called) {
        QTest::keyClick(list, Qt::Key_Down);  // closed, the list only opens
        QAbstractItemView* opened = list->view();
        QTest::keyClick(opened, down ? Qt::Key_Down : Qt::Key_Up);
        down = !down;
        const QString chosen = opened->currentIndex().data().toString();
        called = steady_ns();
        QTest::keyClick(opened, Qt::Key_Return);
        if (list->currentText() != chosen)
            std::fprintf(stderr, "preview: the list shows \"%s\", not the chosen \"%s\"\n",
                         qPrintable(list->currentText()), qPrintable(chosen));
        return *sound_file_for(chosen);
    }
};

// A player as a way to start a sound: starts one and gives its file; a player
// may set `called` to the moment that starts it, later than the call.
using Player = std::function<QString(int64_t& called)>;
Player make_player(const QString& name, QObject* owner) {
    if (name == "program" || name == "replacing") {
        SoundPlayer::instance().prepare();  // as the start-up does
        const bool replacing = name == "replacing";
        return [replacing](int64_t&) {
            timerkit::play_sound(replacing ? "Clock Chime" : "Tick Tock");
            return QString(replacing ? chime : sound);
        };
    }
    if (name == "preview") {
        auto window = std::make_shared<PreviewWindow>();
        return [window](int64_t& called) { return window->choose(called); };
    }
    if (name == "paplay")
        return [](int64_t&) {
            pid_t pid;
            const char* argv[] = {"paplay", sound, nullptr};
            posix_spawnp(&pid, "paplay", nullptr, nullptr, const_cast<char**>(argv), environ);
            return QString(sound);
        };
    const QUrl url = QUrl::fromLocalFile(QDir::current().absoluteFilePath(sound));
    if (name == "effects") {
        auto* effect = new QSoundEffect(owner);
        effect->setSource(url);
        return [effect](int64_t&) {
            effect->play();
            return QString(sound);
        };
    }
    if (name == "reload") {
        auto* effect = new QSoundEffect(owner);
        return [effect, url](int64_t&) {
            effect->stop();
            effect->setSource(url);
            effect->play();
            return QString(sound);
        };
    }
    return {};
}

// What a player's run came to: its exit status.
enum Outcome { measured = 0, not_measured = 1, starts_lost = 2 };

// One player's run, in this process: prints its line, and a line of its own
// when it heard fewer starts than it made.
Outcome measure(const QString& name, int starts) {
    QObject owner;
    const Player play = make_player(name, &owner);
    if (!play) {
        std::fprintf(stderr, "unknown player %s\n", qPrintable(name));
        return not_measured;
    }
    sound_monitor::Recorder recorder;
    if (!recorder.start(std::string(sink) + ".monitor")) return not_measured;
    QElapsedTimer waited;
    waited.start();
    while (recorder.frames() < sound_monitor::rate / 2 && waited.elapsed() < 10000) QThread::msleep(20);

    std::vector<int64_t> calls;
    std::vector<QString> files;  // what each call started
    std::vector<int64_t> call_cost;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setSingleShot(true);
    const int64_t first = steady_ns() + 1000000000;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        int64_t called = steady_ns();
        files.push_back(play(called));
        call_cost.push_back(steady_ns() - called);
        calls.push_back(called);
        const int64_t due = first + int64_t(calls.size()) * spacing_ms * 1000000;
        if (int(calls.size()) < starts)
            ticker.start(int(std::max<int64_t>(0, (due - steady_ns()) / 1000000)));
        else
            // exit(), not quit(): quit() asks the windows first, and the main window refuses.
            QTimer::singleShot(1500, qApp, [] { QCoreApplication::exit(0); });
    });
    ticker.start(1000);
    QCoreApplication::exec();
    recorder.stop();

    const std::vector<int16_t> left = recorder.left();
    std::vector<double> delays;
    std::vector<double> delivered;
    std::vector<int64_t> heard_at(calls.size(), -1);  // the frame of each start heard
    for (size_t i = 0; i < calls.size(); ++i) {
        // The file's beginning, looked for from a tenth of a second before the
        // call (the moment a frame was rendered is known within the sink's
        // few milliseconds of rendering ahead) to half a second after it.
        const std::vector<int16_t> clip = clip_of(files[i]);
        const int64_t from =
            std::max<int64_t>(0, recorder.frame_at_steady_ns(calls[i]) - sound_monitor::rate / 10);
        const int64_t to =
            std::min<int64_t>(int64_t(left.size()), from + sound_monitor::rate / 2 + int64_t(clip.size()));
        const std::vector<sound_monitor::Start> found =
            from < to
                ? sound_monitor::find_starts(std::vector<int16_t>(left.begin() + from, left.begin() + to),
                                             clip, 0.9, sound_monitor::rate / 4)
                : std::vector<sound_monitor::Start>();
        if (found.empty()) continue;
        heard_at[i] = from + found.front().frame;
        delays.push_back(double(recorder.steady_ns_of(heard_at[i]) - calls[i]) / 1e6);
        delivered.push_back(double(recorder.steady_ns_delivered(heard_at[i]) - calls[i]) / 1e6);
    }
    // Each sound heard, up to the next start heard (which cuts it off) or the
    // end of the recording.
    for (size_t i = 0; i < calls.size(); ++i)
        if (heard_at[i] >= 0)
            heard_at[i] = sound_monitor::aligned_start(left, heard_at[i], samples_of(files[i]));
    int broken = 0;
    int64_t longest_gap = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (heard_at[i] < 0) continue;
        int64_t next = int64_t(left.size());
        for (size_t j = i + 1; j < calls.size() && next == int64_t(left.size()); ++j)
            if (heard_at[j] >= 0) next = heard_at[j];
        const int64_t gap =
            sound_monitor::gap_in(left, heard_at[i], samples_of(files[i]), next - heard_at[i]);
        if (gap < 0) continue;
        ++broken;
        longest_gap = std::max(longest_gap, gap);
    }
    const int lost = int(calls.size() - delays.size());
    std::sort(delays.begin(), delays.end());
    std::sort(delivered.begin(), delivered.end());
    std::sort(call_cost.begin(), call_cost.end());
    const auto at = [](const std::vector<double>& sorted, double quantile) {
        return sorted.empty() ? 0.0 : sorted[size_t(quantile * double(sorted.size() - 1))];
    };
    std::printf(
        "%-9s %-15s starts %3d  heard %3zu  lost %3d   rendered: median %6.1f  p10 %6.1f  p90 %6.1f  worst "
        "%6.1f ms"
        "   delivered: median %6.1f  worst %6.1f ms   broken %3d, longest gap %5.1f ms   call: median %.2f  "
        "worst %.2f ms\n",
        qPrintable(name),
        qPrintable(name == "preview" ? QString("(the choice)") : QFileInfo(files.front()).fileName()),
        int(calls.size()), delays.size(), lost, at(delays, 0.5), at(delays, 0.1), at(delays, 0.9),
        at(delays, 1), at(delivered, 0.5), at(delivered, 1), broken,
        double(longest_gap) * 1000 / sound_monitor::rate, double(call_cost[call_cost.size() / 2]) / 1e6,
        double(call_cost.back()) / 1e6);
    const bool all_heard = lost == 0;
    if (!all_heard)
        std::printf("%-9s heard %zu of its %d starts: %d lost\n", qPrintable(name), delays.size(),
                    int(calls.size()), lost);
    std::fflush(stdout);
    return all_heard ? measured : starts_lost;
}

}  // namespace

int main(int argc, char** argv) {
    // The preview needs widgets; they stay offscreen.
    const bool preview =
        argc == 4 && std::strcmp(argv[1], "--measure") == 0 && std::strcmp(argv[2], "preview") == 0;
    if (preview) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> application =
        preview ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication& app = *application;
    QStringList arguments = app.arguments().mid(1);
    if (const QByteArray spacing = qgetenv("SOUND_LATENCY_SPACING_MS"); spacing.toInt() > 0)
        spacing_ms = spacing.toInt();
    if (arguments.size() == 3 && arguments[0] == "--measure")
        return measure(arguments[1], arguments[2].toInt());

    int starts = 50;
    if (!arguments.isEmpty() && arguments[0].toInt() > 0) starts = arguments.takeFirst().toInt();
    if (arguments.isEmpty()) arguments = QStringList{"program", "replacing", "preview", "paplay"};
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
    std::printf("%d starts a player, one every %d ms; %d processors; load average %s\n", starts, spacing_ms,
                QThread::idealThreadCount(), load_average().c_str());
    std::fflush(stdout);
    bool all_heard = true;
    for (const QString& name : arguments) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {"--measure", name, QString::number(starts)});
        child.waitForFinished(-1);
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != measured) all_heard = false;
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() == not_measured)
            std::printf("%-9s could not be measured\n", qPrintable(name));
    }
    std::printf("load average after: %s\n", load_average().c_str());
    return all_heard ? 0 : 1;
}
