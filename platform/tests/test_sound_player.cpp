// Sound playback through a real audio server: a PulseAudio server of the
// test's own with a null sink, whose monitor is recorded and measured. Each
// row starts its sound once the sink has fallen silent and measures only
// what came after, so that a sound still ringing from the row before cannot
// pass for the row's own.
// labels: real-service
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/sound_player.h"
#include "platform/testing/child_process.h"
#include "platform/testing/program_folder.h"
#include "platform/testing/required_service.h"
#include "platform/testing/sound_monitor.h"

namespace {

const char* const no_server_child = "TAVRIN_SOUND_NO_SERVER_CHILD";
const char* const no_pipe_child = "TAVRIN_SOUND_NO_PIPE_CHILD";
const char* const sink = "tavrin_test";
constexpr int rate = 44100;
constexpr int frame_bytes = 4;  // 16-bit stereo
constexpr int faint = 300;      // louder than this is heard (about -40 dBFS)

// What the sink's monitor has received so far, from the moment of silence
// that wait_for_silence() found on.
class Recording {
  public:
    explicit Recording(const QString& file) : file_(file) {
        parec_.process().setStandardOutputFile(file_);
        QString error;
        started_ = parec_.start("parec",
                                {"-d", QString(sink) + ".monitor", "--raw", "--format=s16le",
                                 "--rate=" + QString::number(rate), "--channels=2", "--latency-msec=50"},
                                &error);
    }
    bool started() const { return started_; }
    QByteArray data() const {
        QFile f(file_);
        return f.open(QIODevice::ReadOnly) && f.seek(from_) ? f.readAll() : QByteArray();
    }
    qint64 bytes() const { return QFileInfo(file_).size(); }
    void stop() { parec_.stop(); }

    // Waits until a whole second of the recording is silent (longer than any
    // pause inside a sound), and counts from its end on; false when no such
    // second came within half a minute.
    bool wait_for_silence() {
        const qint64 second = qint64(rate) * frame_bytes;
        QDeadlineTimer deadline(30000);
        for (;;) {
            const qint64 end = bytes() / frame_bytes * frame_bytes;
            if (end >= second) {
                QFile f(file_);
                if (f.open(QIODevice::ReadOnly) && f.seek(end - second)) {
                    const QByteArray tail = f.read(second);
                    const auto* samples = reinterpret_cast<const qint16*>(tail.constData());
                    if (std::all_of(samples, samples + tail.size() / 2,
                                    [](qint16 v) { return std::abs(v) <= faint; })) {
                        from_ = end;
                        return true;
                    }
                }
            }
            if (deadline.hasExpired()) return false;
            QTest::qWait(100);
        }
    }
    // The first channel since the silence.
    std::vector<int16_t> left() const {
        const QByteArray raw = data();
        const auto* samples = reinterpret_cast<const qint16*>(raw.constData());
        std::vector<int16_t> out(size_t(raw.size() / frame_bytes));
        for (size_t i = 0; i < out.size(); ++i) out[i] = samples[2 * i];
        return out;
    }

    // Seconds of frames louder than a faint hiss.
    double audible_seconds() const {
        const QByteArray raw = data();
        const auto* samples = reinterpret_cast<const qint16*>(raw.constData());
        const qsizetype frames = raw.size() / frame_bytes;
        qsizetype loud = 0;
        for (qsizetype i = 0; i < frames; ++i)
            if (std::abs(samples[2 * i]) > faint || std::abs(samples[2 * i + 1]) > faint) ++loud;
        return double(loud) / rate;
    }
    // How often the sound rose above `level` (a fraction of full scale), in
    // blocks of 10 ms.
    int onsets_above(double level) const {
        const QByteArray raw = data();
        const auto* samples = reinterpret_cast<const qint16*>(raw.constData());
        const qsizetype block = rate / 100 * 2;
        int onsets = 0;
        bool above = false;
        for (qsizetype start = 0; start + block <= raw.size() / 2; start += block) {
            int peak = 0;
            for (qsizetype i = start; i < start + block; ++i)
                peak = std::max(peak, std::abs(int(samples[i])));
            const bool now_above = peak > level * 32768;
            if (now_above && !above) ++onsets;
            above = now_above;
        }
        return onsets;
    }
    // The loudest sample, as a fraction of full scale.
    double peak() const {
        const QByteArray raw = data();
        const auto* samples = reinterpret_cast<const qint16*>(raw.constData());
        int peak = 0;
        for (qsizetype i = 0; i < raw.size() / 2; ++i) peak = std::max(peak, std::abs(int(samples[i])));
        return peak / 32768.0;
    }

  private:
    QString file_;
    ChildDaemon parec_;
    bool started_ = false;
    qint64 from_ = 0;
};

// The first 0.2 s of a sound file (or all of it), mono at the recording's
// rate: what marks where that file starts in a recording.
std::vector<int16_t> clip_of(const QString& file, const QString& seconds = "0.2") {
    const CommandResult raw =
        run_command("sox", {file, "-t", "raw", "-r", QString::number(rate), "-e", "signed", "-b", "16", "-c",
                            "1", "-", "trim", "0", seconds});
    std::vector<int16_t> clip(size_t(raw.ok() ? raw.out.size() / 2 : 0));
    std::memcpy(clip.data(), raw.out.constData(), clip.size() * 2);
    return clip;
}

// A tone as a 16-bit stereo WAV file, followed by 0.3 s of silence: the sound
// effect ends its output once the last data is handed to the server, which
// cuts off the last 0.1 to 0.2 s of a file.
bool make_tone(const QString& file, double seconds, int hertz, double volume) {
    QDir().mkpath(QFileInfo(file).path());
    return run_command("sox", {"-n", "-r", QString::number(rate), "-b", "16", "-c", "2", file, "synth",
                               QString::number(seconds), "sine", QString::number(hertz), "vol",
                               QString::number(volume), "pad", "0", "0.3"})
        .ok();
}

// A file named .wav that holds no sound.
bool make_garbage(const QString& file) {
    QDir().mkpath(QFileInfo(file).path());
    QFile garbage(file);
    return garbage.open(QIODevice::WriteOnly) && garbage.write(QByteArray(4096, '\x5a')) == 4096;
}

// A sweep from 300 to 3000 Hz as a 16-bit stereo WAV file: no stretch of it
// sounds like another.
bool make_sweep(const QString& file, double seconds) {
    QDir().mkpath(QFileInfo(file).path());
    return run_command("sox", {"-n", "-r", QString::number(rate), "-b", "16", "-c", "2", file, "synth",
                               QString::number(seconds), "sine", "300-3000", "vol", "0.5"})
        .ok();
}

// Runs the test function `function` in a process of its own without an audio
// server, in whose environment `variable` names its working folder, which
// holds sound_files/tone.wav.
CommandResult run_in_child(const char* variable, const QString& function) {
    QTemporaryDir dir;
    QTemporaryDir empty_runtime;
    if (!make_tone(QDir(dir.path()).filePath("sound_files/tone.wav"), 0.3, 440, 0.5)) {
        CommandResult failed;
        failed.err = "sox could not make the tone";
        return failed;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(variable, dir.path());
    env.insert("XDG_RUNTIME_DIR", empty_runtime.path());
    env.insert("HOME", empty_runtime.path());
    env.insert("PULSE_SERVER", "unix:" + QDir(empty_runtime.path()).filePath("no_server"));
    return run_command(QCoreApplication::applicationFilePath(), {function}, 30000, env);
}

// The descriptors this process holds, and the names of its threads.
int open_descriptors() {
    return int(QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::System).size());
}
QStringList thread_names() {
    QStringList names;
    for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QString("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly)) names << QString::fromUtf8(comm.readAll()).trimmed();
    }
    return names;
}

}  // namespace

class SoundPlayerTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void cleanupTestCase();
    void plays_each_sound_whole_data();
    void plays_each_sound_whole();
    void a_new_start_replaces_the_playing_sound_data();
    void a_new_start_replaces_the_playing_sound();
    void the_same_sound_again_starts_from_its_beginning();
    void a_file_that_cannot_be_played_is_ignored_and_tried_again();
    void every_start_is_heard_across_the_idle_pause_data();
    void every_start_is_heard_across_the_idle_pause();
    void without_an_audio_server_play_returns_and_the_program_goes_on();
    void an_output_that_cannot_be_made_keeps_nothing();

  private:
    bool child() const {
        return qEnvironmentVariableIsSet(no_server_child) || qEnvironmentVariableIsSet(no_pipe_child);
    }
    // Starts the server once; false with `skip_reason_` when it cannot run here.
    bool server_ready();
    // A sound file to play by its relative name from the working folder `work_`.
    QString work_file(const QString& name) const { return QDir(work_.path()).filePath(name); }

    QTemporaryDir runtime_;
    QTemporaryDir home_;
    QTemporaryDir work_;
    ChildDaemon pulse_;
    bool tried_ = false;
    bool ready_ = false;
    QString skip_reason_;
    QString old_dir_;
};

void SoundPlayerTest::initTestCase() {
    old_dir_ = QDir::currentPath();
    if (child()) return;
    QVERIFY(runtime_.isValid() && home_.isValid() && work_.isValid());
}

void SoundPlayerTest::cleanupTestCase() {
    QDir::setCurrent(old_dir_);
    pulse_.stop();
}

bool SoundPlayerTest::server_ready() {
    if (tried_) return ready_;
    tried_ = true;
    for (const char* tool : {"pulseaudio", "pactl", "parec", "sox"}) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            skip_reason_ = QString("%1 is not installed").arg(tool);
            return false;
        }
    }
    // The audio engine of this process is made at the first play: it finds the
    // server through these.
    qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
    qputenv("HOME", home_.path().toUtf8());
    qunsetenv("PULSE_SERVER");
    if (!pulse_.start("pulseaudio",
                      {"--daemonize=no", "--use-pid-file=no", "--exit-idle-time=-1", "--disallow-exit", "-n",
                       "--load=module-null-sink sink_name=" + QString(sink) + " norewinds=1",
                       "--load=module-native-protocol-unix", "--log-target=stderr"},
                      &skip_reason_))
        return false;
    // A busy machine can take long to start it.
    for (QDeadlineTimer deadline(60000); !deadline.hasExpired();) {
        if (run_command("pactl", {"info"}, 5000).ok()) {
            ready_ = run_command("pactl", {"set-default-sink", sink}, 2000).ok();
            if (!ready_) skip_reason_ = "pulseaudio did not load its null sink";
            return ready_;
        }
        if (!pulse_.running()) break;
        QTest::qWait(200);
    }
    skip_reason_ =
        "pulseaudio did not start: " + QString::fromLocal8Bit(pulse_.process().readAllStandardError());
    pulse_.stop();
    return false;
}

// Each sound of the program folder, and a sweep of 4 s made here: longer than
// what a start writes at once (2 s), so that the rest of it is written while
// it plays.
void SoundPlayerTest::plays_each_sound_whole_data() {
    QTest::addColumn<QString>("sound_name");  // a sound setting, or none: the sweep
    QTest::addColumn<double>("sweep_seconds");
    for (const char* name : {"Bubble Gum", "Clock Chime", "Tick Tock", "Ticking Clock"})
        QTest::newRow(name) << name << 0.0;
    QTest::newRow("a sweep longer than a start writes") << QString() << 4.0;
}

void SoundPlayerTest::plays_each_sound_whole() {
    if (child()) QSKIP("runs in the test's own process");
    if (!server_ready()) TAVRIN_SKIP_MISSING(skip_reason_);
    QFETCH(QString, sound_name);
    QFETCH(double, sweep_seconds);
    const QDir program_dir(ProgramFolderCopy::built_program_dir());
    QString file = "sound_files/sweep.wav";
    if (sweep_seconds > 0) {
        QVERIFY(make_sweep(work_file(file), sweep_seconds));
        QVERIFY(QDir::setCurrent(work_.path()));
    } else {
        const std::optional<QString> named = sound_file_for(sound_name);
        QVERIFY(named);
        file = *named;
        QVERIFY(QDir::setCurrent(program_dir.path()));
        QVERIFY2(QFile::exists(file), qPrintable(file + " is not in the program folder"));
    }
    const QString played = QDir::current().absoluteFilePath(file);
    const std::vector<int16_t> whole = clip_of(played, "-0");
    QVERIFY2(!whole.empty(), qPrintable(played));

    Recording recording(work_file(QTest::currentDataTag() + QString(".raw")));
    QVERIFY(recording.started());
    QVERIFY2(recording.wait_for_silence(), "the sink never fell silent");
    SoundPlayer::instance().play(file);
    QTRY_VERIFY2_WITH_TIMEOUT(recording.audible_seconds() > 0, qPrintable(file + " was not heard"), 10000);
    const qint64 heard = recording.bytes();
    // The whole sound and a second more.
    QTRY_VERIFY_WITH_TIMEOUT(recording.bytes() > heard + (qint64(whole.size()) + rate) * frame_bytes, 30000);
    recording.stop();

    // Its own beginning is heard, once, and no (other) program sound starts.
    QStringList sounds;
    for (const QString& sound : program_sound_files()) sounds << program_dir.absoluteFilePath(sound);
    if (!sounds.contains(played)) sounds << played;
    const std::vector<int16_t> since_silence = recording.left();
    std::vector<sound_monitor::Start> own;
    for (const QString& sound : sounds) {
        const std::vector<int16_t> clip = clip_of(sound);
        QVERIFY2(!clip.empty(), qPrintable(sound));
        const std::vector<sound_monitor::Start> starts =
            sound_monitor::find_starts(since_silence, clip, 0.9, rate / 4);
        QVERIFY2(
            starts.size() == (sound == played ? 1u : 0u),
            qPrintable(
                QString("%1 started %2 times after %3 was played").arg(sound).arg(starts.size()).arg(file)));
        if (sound == played) own = starts;
    }
    // And all of it, as the file has it: no gap, nothing missing.
    const int64_t begins = sound_monitor::aligned_start(since_silence, own.front().frame, whole);
    const int64_t gap = sound_monitor::gap_in(since_silence, begins, whole, int64_t(whole.size()));
    QVERIFY2(gap < 0, qPrintable(QString("%1 differs from its file, with %2 ms of silence there")
                                     .arg(file)
                                     .arg(double(gap) * 1000 / rate)));
}

// A start ends the sound ringing: with a loud sound of its own, or, when its
// file cannot be played (missing, or no sound), with nothing.
void SoundPlayerTest::a_new_start_replaces_the_playing_sound_data() {
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("playable");
    QTest::newRow("a sound") << "sound_files/short_loud.wav" << true;
    QTest::newRow("a missing file") << "sound_files/absent.wav" << false;
    QTest::newRow("a file that is no sound") << "sound_files/not_a_sound.wav" << false;
}

void SoundPlayerTest::a_new_start_replaces_the_playing_sound() {
    if (child()) QSKIP("runs in the test's own process");
    if (!server_ready()) TAVRIN_SKIP_MISSING(skip_reason_);
    QFETCH(QString, second);
    QFETCH(bool, playable);
    QVERIFY(make_tone(work_file("sound_files/long_quiet.wav"), 4.0, 440, 0.1));
    QVERIFY(make_tone(work_file("sound_files/short_loud.wav"), 0.4, 880, 0.9));
    QVERIFY(make_garbage(work_file("sound_files/not_a_sound.wav")));
    QVERIFY(!QFile::exists(work_file("sound_files/absent.wav")));
    QVERIFY(QDir::setCurrent(work_.path()));

    Recording recording(work_file(QTest::currentDataTag() + QString(".raw")));
    QVERIFY(recording.started());
    QVERIFY2(recording.wait_for_silence(), "the sink never fell silent");
    SoundPlayer::instance().play("sound_files/long_quiet.wav");
    QTRY_VERIFY_WITH_TIMEOUT(recording.audible_seconds() > 0, 10000);

    SoundPlayer::instance().play(second);
    if (playable) QTRY_VERIFY_WITH_TIMEOUT(recording.peak() > 0.5, 10000);  // the second sound came out
    const qint64 end = recording.bytes();
    // As long again as the quiet sound would have gone on.
    QTRY_VERIFY_WITH_TIMEOUT(recording.bytes() > end + 4 * rate * frame_bytes, 20000);
    recording.stop();

    // The quiet sound would have gone on for four seconds.
    const double audible = recording.audible_seconds();
    QVERIFY2(audible < 2.0 && (!playable || audible > 0.3),
             qPrintable(QString("audible for %1 s").arg(audible)));
    if (!playable) return;
    // Nothing of it comes after the loud sound (0.4 s): what it had queued was dropped.
    const std::vector<int16_t> left = recording.left();
    const auto loud = std::find_if(left.begin(), left.end(), [](int16_t v) { return std::abs(v) > 16384; });
    const auto last = std::find_if(left.rbegin(), left.rend(), [](int16_t v) { return std::abs(v) > faint; });
    QVERIFY(loud != left.end());
    const double after = double(left.rend() - last - (loud - left.begin())) / rate;
    QVERIFY2(after < 0.45, qPrintable(QString("sound heard until %1 s after the loud one began").arg(after)));
}

void SoundPlayerTest::the_same_sound_again_starts_from_its_beginning() {
    if (child()) QSKIP("runs in the test's own process");
    if (!server_ready()) TAVRIN_SKIP_MISSING(skip_reason_);
    // A loud start, then a long quiet part.
    const QString file = work_file("sound_files/chime.wav");
    QVERIFY(make_tone(file, 0.2, 880, 0.9));
    QVERIFY(run_command("sox", {"-n", "-r", QString::number(rate), "-b", "16", "-c", "2",
                                work_file("quiet.wav"), "synth", "2.5", "sine", "440", "vol", "0.1"})
                .ok());
    QVERIFY(run_command("sox",
                        {work_file("sound_files/chime.wav"), work_file("quiet.wav"), work_file("both.wav")})
                .ok());
    QVERIFY(QFile::remove(file) && QFile::rename(work_file("both.wav"), file));
    QVERIFY(QDir::setCurrent(work_.path()));

    Recording recording(work_file("again.raw"));
    QVERIFY(recording.started());
    QVERIFY2(recording.wait_for_silence(), "the sink never fell silent");
    SoundPlayer::instance().play("sound_files/chime.wav");
    QTRY_VERIFY_WITH_TIMEOUT(recording.onsets_above(0.5) == 1, 10000);
    const qint64 loud = recording.bytes();
    QTRY_VERIFY_WITH_TIMEOUT(recording.bytes() > loud + rate * frame_bytes / 2,
                             10000);  // into the quiet part

    SoundPlayer::instance().play("sound_files/chime.wav");  // the next second's tick
    QTRY_COMPARE_WITH_TIMEOUT(recording.onsets_above(0.5), 2, 10000);
    recording.stop();
}

// A file that cannot be played leaves the player working, and is read again
// at its next start: once put in place, it is heard.
void SoundPlayerTest::a_file_that_cannot_be_played_is_ignored_and_tried_again() {
    if (child()) QSKIP("runs in the test's own process");
    if (!server_ready()) TAVRIN_SKIP_MISSING(skip_reason_);
    QVERIFY(make_tone(work_file("sound_files/short_loud.wav"), 0.4, 880, 0.9));
    QVERIFY(make_garbage(work_file("sound_files/garbage.wav")));
    QVERIFY(!QFile::exists(work_file("sound_files/missing.wav")));
    QVERIFY(QDir::setCurrent(work_.path()));

    Recording recording(work_file("failures.raw"));
    QVERIFY(recording.started());
    QVERIFY2(recording.wait_for_silence(), "the sink never fell silent");
    SoundPlayer::instance().play("sound_files/missing.wav");
    SoundPlayer::instance().play("sound_files/garbage.wav");

    // The player is not left broken: the next start plays.
    SoundPlayer::instance().play("sound_files/short_loud.wav");
    QTRY_VERIFY_WITH_TIMEOUT(recording.peak() > 0.5, 10000);

    for (const QString file : {"sound_files/missing.wav", "sound_files/garbage.wav"}) {
        QFile::remove(work_file(file));
        QVERIFY(make_tone(work_file(file), 0.4, 660, 0.9));
        QVERIFY2(recording.wait_for_silence(), "the sink never fell silent");
        SoundPlayer::instance().play(file);
        QTRY_VERIFY2_WITH_TIMEOUT(recording.peak() > 0.5,
                                  qPrintable(file + " was not heard once it could be played"), 10000);
    }
    recording.stop();
}

// The output pauses once it has been silent for five seconds, and the next
// start resumes it. Each start comes at another moment against that pause:
// "swept", from 5.2 to 6.4 s after the one before, from before the pause to
// well after it; "server held up", 7 s after the one before, with the server
// stopped from 4.4 to 6.4 s, so that what it reports of the silent output
// (an underrun) reaches the player only after the pause. Every start is
// heard: the output is never left paused; and once idle it is paused.
void SoundPlayerTest::every_start_is_heard_across_the_idle_pause_data() {
    QTest::addColumn<QList<int>>("spacings");
    QTest::addColumn<bool>("hold_server");
    QList<int> swept;
    for (int spacing = 5200; spacing <= 6400; spacing += 150) swept << spacing;
    QTest::newRow("swept") << swept << false;
    QTest::newRow("server held up") << QList<int>{7000, 7000, 7000, 7000} << true;
}

void SoundPlayerTest::every_start_is_heard_across_the_idle_pause() {
    if (child()) QSKIP("runs in the test's own process");
    if (!server_ready()) TAVRIN_SKIP_MISSING(skip_reason_);
    QFETCH(QList<int>, spacings);
    QFETCH(bool, hold_server);
    QVERIFY(make_tone(work_file("sound_files/beep.wav"), 0.3, 880, 0.9));
    QVERIFY(QDir::setCurrent(work_.path()));
    const qint64 server = pulse_.process().processId();

    Recording recording(work_file(QTest::currentDataTag() + QString(".raw")));
    QVERIFY(recording.started());
    QVERIFY2(recording.wait_for_silence(), "the sink never fell silent");
    QStringList missed;
    for (const int spacing : spacings) {
        const int before = recording.onsets_above(0.5);
        QElapsedTimer since;
        since.start();
        SoundPlayer::instance().play("sound_files/beep.wav");
        if (hold_server) {
            QTest::qWait(4400);
            ::kill(pid_t(server), SIGSTOP);
            QTest::qWait(2000);
            ::kill(pid_t(server), SIGCONT);
        }
        QTest::qWait(int(std::max<qint64>(0, spacing - since.elapsed())));
        if (recording.onsets_above(0.5) != before + 1) missed << QString::number(spacing);
    }
    recording.stop();
    QVERIFY2(missed.isEmpty(), qPrintable("not heard: the starts followed by " + missed.join(", ") + " ms"));
    // An idle output lets the device go: the server lists the stream as corked.
    QTRY_VERIFY2_WITH_TIMEOUT(run_command("pactl", {"list", "sink-inputs"}).out.contains("Corked: yes"),
                              "the idle output was never paused", 30000);
}

void SoundPlayerTest::without_an_audio_server_play_returns_and_the_program_goes_on() {
    if (child()) {
        QVERIFY(QDir::setCurrent(qEnvironmentVariable(no_server_child)));
        SoundPlayer::instance().play("sound_files/tone.wav");
        SoundPlayer::instance().play("sound_files/missing.wav");
        SoundPlayer::instance().play("sound_files/tone.wav");
        QTest::qWait(300);  // let the background loading fail while the program runs
        return;
    }
    if (QStandardPaths::findExecutable("sox").isEmpty()) TAVRIN_SKIP_MISSING("sox is not installed");
    const CommandResult run =
        run_in_child(no_server_child, "without_an_audio_server_play_returns_and_the_program_goes_on");
    QVERIFY2(run.ok(), (run.out + run.err).constData());
}

// An output that cannot be made once its main loop is, for want of a
// descriptor for its pipe (the process may open only the two that the main
// loop takes), gives the main loop back at once: the process holds as many
// descriptors after the start as before, and no audio thread; the program
// goes on.
void SoundPlayerTest::an_output_that_cannot_be_made_keeps_nothing() {
    if (child()) {
        QVERIFY(QDir::setCurrent(qEnvironmentVariable(no_pipe_child)));
        const int descriptors = open_descriptors();
        rlimit before{};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &before), 0);
        // Descriptors are given lowest first: below the limit three are free,
        // one more than the main loop's pipe takes, so that the output's own
        // pipe cannot be made (and a sanitizer's checks, which make a pipe of
        // their own while the sound file is open, still can).
        int limit = 0;
        for (int free = 0; free < 3; ++limit)
            if (::fcntl(limit, F_GETFD) < 0 && errno == EBADF) ++free;
        rlimit two_more = before;
        two_more.rlim_cur = rlim_t(limit);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &two_more), 0);
        SoundPlayer::instance().play("sound_files/tone.wav");
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &before), 0);
        QVERIFY2(!thread_names().contains("tavrin_sound"), "the audio thread was made all the same");
        QCOMPARE(open_descriptors(), descriptors);
        SoundPlayer::instance().play("sound_files/tone.wav");
        return;
    }
    if (QStandardPaths::findExecutable("sox").isEmpty()) TAVRIN_SKIP_MISSING("sox is not installed");
    const CommandResult run = run_in_child(no_pipe_child, "an_output_that_cannot_be_made_keeps_nothing");
    QVERIFY2(run.ok(), (run.out + run.err).constData());
}

QTEST_GUILESS_MAIN(SoundPlayerTest)
#include "test_sound_player.moc"
