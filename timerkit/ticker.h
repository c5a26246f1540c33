// The one mechanism behind every periodic update of the timers: a one-shot
// callback armed against a deadline on a monotonic clock, so that the ticks of
// a phase stay on the wall clock's second whatever each tick's work costs.
#pragma once

#include <QObject>
#include <QTimer>
#include <QtGlobal>
#include <chrono>
#include <functional>

// The monotonic clock the ticks are measured on. Tests install a fake one.
class TickClock {
  public:
    virtual ~TickClock() = default;
    // Nanoseconds on a clock that never goes back; only differences count.
    virtual qint64 now_ns() const = 0;

    // The program-wide clock: the monotonic clock unless a test installed another.
    static TickClock& instance();
    // Installs `clock` (not owned); nullptr restores the monotonic clock.
    static void set_instance(TickClock* clock);
};

// One kind of tick (a timer holds one per kind: count down, count up, time up).
// At most one callback is pending at a time, and it always runs on the thread
// the ticker lives in (the GUI thread).
//
// Deadlines: arm() called from inside this ticker's own running callback
// continues the phase, so the n-th tick of a phase is due n periods after the
// phase began. arm() called from anywhere else begins a new phase: its first
// tick is due one period after the deadline of the tick that is running (the
// count tick that hands over to the time-up tick), or after now outside every
// tick.
//
// Late ticks: a tick that runs one or more whole periods after its deadline
// (the loop was held up, the machine loaded, the process stopped) keeps the
// phase and stands for every tick that came due meanwhile: skipped() tells its
// callback how many went by unseen, so that the callback counts them too
// instead of falling behind, and the next tick is due at the phase's next
// second. There is never a burst of ticks.
//
// Waiting: deadlines are kept in nanoseconds. The event loop's timer is armed
// a few milliseconds before the deadline (its wake-up comes in whole
// milliseconds, and late on a busy machine) and the tick then waits out the
// rest on its own thread, so that it runs at the deadline and never before.
class Ticker : public QObject {
  public:
    explicit Ticker(QObject* parent = nullptr, qint64 period_ms = 1000);

    // Arms `callback` to run once when due, replacing any pending callback.
    void arm(std::function<void()> callback);
    // Drops the pending callback at once; harmless when nothing is pending, and
    // safe from inside the running callback.
    void cancel();
    bool is_pending() const;

    // Inside this ticker's running callback: the whole periods that passed
    // after the running tick's deadline, each a tick that never ran. 0 when
    // the tick is on time and outside the callback.
    qint64 skipped() const { return in_callback_ ? running_skipped_ : 0; }
    // The ticks of the pending callback that are due by now and have not run
    // (the loop has not reached them yet): 0 when none is pending or its
    // deadline lies ahead.
    qint64 due_ticks() const;

    // The tick seam for tests: runs the pending callback at once, as its timer
    // would when due (the phase's deadlines are kept; the clock's "now" decides
    // how late it is). Does nothing when nothing is pending.
    void fire_now();

    // The interval the pending tick was armed with (deadline minus the time of
    // arming) in whole milliseconds, or -1 when nothing is pending.
    qint64 pending_interval_ms() const;

  private:
    void run();

    std::function<void()> callback_;
    qint64 period_ns_;
    qint64 phase_start_ns_ = 0;   // clock time the current phase began
    qint64 pending_tick_ = 0;     // number within the phase of the pending tick
    qint64 running_tick_ = 0;     // number of the tick whose callback is running
    qint64 running_skipped_ = 0;  // the periods that tick came late by, unseen
    bool in_callback_ = false;
    qint64 armed_interval_ns_ = -1;
    QTimer timer_;
    std::chrono::steady_clock::time_point due_;  // the pending tick's deadline on the monotonic clock
};
