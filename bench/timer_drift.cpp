// How well the timers keep time: runs the real schedule timer and the real
// impromptu countdown in a real event loop, beside a plain chain of literal
// 1000 ms one-shots that re-arm after each tick's work, and measures every
// tick against its due second (tick k of a run is due k seconds after the run
// resumed) twice: when the new clock text is set, and when the control
// window's clock label has finished its next paint.
//
// The runs take turns in slices, so a change of the machine's load hits each
// of them alike. Run on the bench preset, a Release build with the benchmarks:
//   cmake --preset bench && cmake --build --preset bench -j4 && build/bench/bench/timer_drift
//
//   timer_drift [TICKS [SLICE [RUNS]]]
//     TICKS  ticks measured per run (default 600; takes about RUNS x TICKS seconds)
//     SLICE  ticks per slice (default 20); SLICE >= TICKS runs each in one go,
//            which makes "last" the drift after TICKS seconds
//     RUNS   comma-separated: schedule,impromptu,plain (default all three)
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "platform/testing/program_folder.h"
#include "quickclock/impromptu_screen_one.h"
#include "stageclock/timer_screen_one.h"
#include "tavrin_db/tavrin_db.h"
#include "timerkit/clock_text.h"
#include "timerkit/main_window_link.h"
#include "timerkit/run_settings.h"
#include "timerkit/shared_text.h"
#include "timerkit/testing/test_run_settings.h"

namespace {

class IdleLink : public MainWindowLink {
  public:
    void run_button_state(const QString&) override {}
    QWidget* root_window() const override { return nullptr; }
};

// Tells when a watched widget's paint has been delivered in full.
class PaintWatchingApplication : public QApplication {
  public:
    using QApplication::QApplication;
    const QObject* watched = nullptr;
    std::function<void()> painted;

    bool notify(QObject* receiver, QEvent* event) override {
        const bool paint = event->type() == QEvent::Paint && receiver == watched;
        const bool result = QApplication::notify(receiver, event);
        if (paint && painted) painted();
        return result;
    }
};

QElapsedTimer bench_clock;
qint64 now_ns() { return bench_clock.nsecsElapsed(); }

// One of the things measured: resume() begins a run whose tick 0 sets the text
// at once; pause() ends it with nothing left pending.
struct Run {
    const char* name;
    std::function<void()> resume;
    std::function<void()> pause;
    const SharedText* text = nullptr;
    const QLabel* label = nullptr;
    std::vector<double> set_late_ms, paint_late_ms;
    double last_set_ms = 0, last_paint_ms = 0;
};

void run_slice(PaintWatchingApplication& app, Run& run, int ticks) {
    QEventLoop loop;
    qint64 start = 0;
    int tick = -1;
    bool awaiting_paint = false;
    const auto late_ms = [&](int k) { return double(now_ns() - start - qint64(k) * 1'000'000'000) / 1e6; };
    const auto done = [&] {
        run.pause();
        loop.quit();
    };
    const QMetaObject::Connection changed = QObject::connect(run.text, &SharedText::changed, &loop, [&] {
        ++tick;
        if (tick == 0) return;  // set by resume() itself
        run.last_set_ms = late_ms(tick);
        run.set_late_ms.push_back(run.last_set_ms);
        awaiting_paint = true;
        if (tick == ticks) QTimer::singleShot(500, &loop, done);  // in case no paint comes
    });
    app.watched = run.label;
    app.painted = [&] {
        if (!awaiting_paint) return;
        awaiting_paint = false;
        run.last_paint_ms = late_ms(tick);
        run.paint_late_ms.push_back(run.last_paint_ms);
        if (tick == ticks) done();
    };
    start = now_ns();
    run.resume();
    loop.exec();
    app.painted = nullptr;
    QObject::disconnect(changed);
}

// A running timer whose pause key `toggle` pauses it, and resumes it with tick
// 0 of a new run; it is left paused with nothing pending.
template <typename Timer>
std::unique_ptr<Run> timer_run(const char* name, Timer* timer, void (Timer::*toggle)()) {
    const auto pause = [timer, toggle] {
        (timer->*toggle)();
        timer->end_loop();
    };
    pause();
    auto run = std::make_unique<Run>();
    run->name = name;
    run->resume = [timer, toggle] { (timer->*toggle)(); };
    run->pause = pause;
    run->text = &timer->get_time_str();
    run->label = timer->get_time_label();
    return run;
}

void report_line(const char* name, const char* at, std::vector<double> late, double last) {
    if (late.empty()) {
        std::printf("%-30s %-10s no ticks\n", name, at);
        return;
    }
    std::sort(late.begin(), late.end());
    std::printf("%-30s %-10s %6zu %+9.3f %+9.3f %+9.3f %+10.3f\n", name, at, late.size(),
                late[late.size() / 2], late[late.size() * 99 / 100], late.back(), last);
}

QString load_average() {
    QFile file("/proc/loadavg");
    if (!file.open(QIODevice::ReadOnly)) return "unknown";
    return QString::fromLatin1(file.readAll()).section(' ', 0, 2);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    PaintWatchingApplication app(argc, argv);
    const int ticks = std::max(1, argc > 1 ? std::atoi(argv[1]) : 600);
    const int slice = std::clamp(argc > 2 ? std::atoi(argv[2]) : 20, 1, ticks);
    const QStringList chosen =
        QString::fromLocal8Bit(argc > 3 ? argv[3] : "schedule,impromptu,plain").split(',');
    bench_clock.start();

    ProgramFolderCopy folders;
    TavrinDb db;
    IdleLink link;
    const qint64 minutes = ticks / 60 + 2;  // never reaches the time-up phase
    std::vector<std::unique_ptr<Run>> runs;
    const RunSettings settings = test_run_settings();

    if (chosen.contains("schedule")) {
        const QList<EventListRow> rows{{0, 1, "BENCH", minutes}};
        auto* timer = new TimerScreenOne(rows[0], rows, settings, &db, &link);
        runs.push_back(timer_run("schedule timer", timer, &TimerScreenOne::pause_event));
    }
    if (chosen.contains("impromptu")) {
        RunSettings impromptu = settings;
        impromptu.time_up_text = "TIME UP";
        auto* timer = new ImpromptuScreenOne(impromptu, &link);
        for (qint64 m = 0; m < minutes; ++m) timer->increment();
        timer->next_event();
        runs.push_back(timer_run("impromptu countdown", timer, &ImpromptuScreenOne::event_pause));
    }
    // The same display work, re-armed with a literal 1000 ms after each tick's own work.
    QLabel plain_label;
    SharedText plain_text;
    QTimer plain_timer;
    qint64 plain_left = minutes * 60;
    if (chosen.contains("plain")) {
        plain_label.resize(1920, 800);
        QFont font("Liberation Serif", 300);
        font.setBold(true);
        plain_label.setFont(font);
        plain_label.setAlignment(Qt::AlignCenter);
        plain_text.bind(&plain_label);
        plain_label.show();
        plain_timer.setSingleShot(true);
        plain_timer.setTimerType(Qt::PreciseTimer);
        const auto tick = [&] {
            plain_text.set(clock_text(plain_left--));
            plain_timer.start(1000);
        };
        QObject::connect(&plain_timer, &QTimer::timeout, tick);
        auto run = std::make_unique<Run>();
        run->name = "plain 1000 ms re-arm";
        run->resume = tick;
        run->pause = [&] { plain_timer.stop(); };
        run->text = &plain_text;
        run->label = &plain_label;
        runs.push_back(std::move(run));
    }
    QCoreApplication::processEvents();  // first paints, outside the figures

    const QString load_before = load_average();
    for (int done = 0; done < ticks; done += slice)
        for (const auto& run : runs) run_slice(app, *run, std::min(slice, ticks - done));

    std::printf("lateness of each tick against its due second, ms (positive: late)\n");
    std::printf("%d ticks per run in slices of %d; load average %s at the start, %s at the end\n", ticks,
                slice, qPrintable(load_before), qPrintable(load_average()));
    std::printf("%-30s %-10s %6s %9s %9s %9s %10s\n", "run", "at", "ticks", "median", "99%", "worst", "last");
    for (const auto& run : runs) {
        report_line(run->name, "text set", run->set_late_ms, run->last_set_ms);
        report_line(run->name, "paint end", run->paint_late_ms, run->last_paint_ms);
    }
    return 0;
}
