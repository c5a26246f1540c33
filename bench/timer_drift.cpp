// How well the schedule timer keeps time: runs the real timer in a real event
// loop and measures each tick against its due second (tick n is due n seconds
// after the count resumed), beside a plain chain of 1000 ms one-shots that
// re-arm after each tick's work, with precise and with coarse timers.
//
//   timer_drift [TICKS]     (default 125; takes about 3 x TICKS seconds)
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/clock_text.h"
#include "platform/main_window_link.h"
#include "platform/shared_text.h"
#include "platform/testing/program_folder.h"
#include "stageclock/timer_screen_one.h"
#include "tavrin_db/tavrin_db.h"

namespace {

class IdleLink : public MainWindowLink {
  public:
    void run_button_state(const QString&) override {}
    QWidget* root_window() const override { return nullptr; }
};

struct Offsets {
    double median_ms = 0;
    double max_ms = 0;
    double last_ms = 0;
};

// `times` are the moments (ns) of ticks 0..n; tick k was due at times[0] + k s.
Offsets offsets_of(const std::vector<qint64>& times, qint64 start) {
    std::vector<double> late;
    for (size_t k = 1; k < times.size(); ++k)
        late.push_back(static_cast<double>(times[k] - start - qint64(k) * 1000000000) / 1e6);
    Offsets result;
    result.last_ms = late.back();
    result.max_ms = *std::max_element(late.begin(), late.end());
    std::sort(late.begin(), late.end());
    result.median_ms = late[late.size() / 2];
    return result;
}

void report(const char* name, const Offsets& o, size_t ticks) {
    std::printf("%-34s ticks %4zu   median %+8.2f ms   max %+8.2f ms   last %+9.2f ms\n", name, ticks,
                o.median_ms, o.max_ms, o.last_ms);
    std::fflush(stdout);
}

Offsets run_schedule_timer(int ticks, TavrinDb& db) {
    IdleLink link;
    const QList<EventListRow> rows{{0, 1, "BENCH", 5}};
    auto* timer = new TimerScreenOne(rows[0], rows, 1920, 1080, "#000000", "Liberation Serif",
                                     "Title, Time, Next", "Count Down", "Time Up", "#FFFFFF", "No", "+",
                                     "None", 10, "enable", "15/12/2026", &db, &link);
    timer->pause_event();  // the count resumes below: tick 0 of a new phase
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> times;
    QEventLoop loop;
    QObject::connect(&timer->time_str, &SharedText::changed, &loop, [&] {
        times.push_back(clock.nsecsElapsed());
        if (int(times.size()) > ticks) {
            timer->end_loop();
            loop.quit();
        }
    });
    const qint64 start = clock.nsecsElapsed();
    timer->pause_event();
    loop.exec();
    timer->timer_destroy();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return offsets_of(times, start);
}

// The same display work, re-armed 1000 ms after each tick's own work.
Offsets run_plain_rearm(int ticks, Qt::TimerType type) {
    QLabel label;
    label.resize(1920, 800);
    QFont font("Arial", 300);
    font.setBold(true);
    label.setFont(font);
    SharedText text;
    text.bind(&label);
    label.show();
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> times;
    QEventLoop loop;
    qint64 left = 300;
    std::function<void()> tick = [&] {
        text.set(clock_text(left--));
        times.push_back(clock.nsecsElapsed());
        if (int(times.size()) > ticks) {
            loop.quit();
            return;
        }
        QTimer::singleShot(1000, type, &loop, tick);
    };
    const qint64 start = clock.nsecsElapsed();
    tick();
    loop.exec();
    return offsets_of(times, start);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int ticks = std::max(2, argc > 1 ? std::atoi(argv[1]) : 125);

    ProgramFolderCopy folders;
    TavrinDb db;

    std::printf("offset of each tick from its due second (positive: late)\n");
    report("schedule timer (deadline ticks)", run_schedule_timer(ticks, db), ticks);
    report("plain 1000 ms re-arm, precise", run_plain_rearm(ticks, Qt::PreciseTimer), ticks);
    report("plain 1000 ms re-arm, coarse", run_plain_rearm(ticks, Qt::CoarseTimer), ticks);
    return 0;
}
