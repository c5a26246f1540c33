// The ticks of both timers: one-shot callbacks armed against deadlines on a
// monotonic clock, and the clock that tests replace.
#include "timerkit/ticker.h"

#include <QPointer>
#include <algorithm>
#include <chrono>
#include <climits>
#include <optional>

namespace {

using SteadyClock = std::chrono::steady_clock;

class MonotonicClock : public TickClock {
  public:
    qint64 now_ns() const override {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now().time_since_epoch())
            .count();
    }
};

TickClock* installed_clock = nullptr;

// The deadline of the tick whose callback is running, of whichever ticker, or
// nothing outside every callback: a phase begun from inside a tick begins on
// that tick's second, so that the time-up ticks keep the count ticks' second
// even when the handing tick ran late.
std::optional<qint64> running_deadline;

// The event loop wakes its timers in whole milliseconds, and later still on a
// busy machine: the timer is armed this much before the deadline, and the
// tick waits out the rest on the GUI thread, which then already holds a
// processor when the deadline comes.
constexpr std::chrono::nanoseconds early_window = std::chrono::milliseconds(3);

}  // namespace

TickClock& TickClock::instance() {
    static MonotonicClock monotonic;
    return installed_clock ? *installed_clock : monotonic;
}

void TickClock::set_instance(TickClock* clock) { installed_clock = clock; }

Ticker::Ticker(QObject* parent, qint64 period_ms)
    : QObject(parent), period_ns_(std::max<qint64>(1, period_ms) * 1'000'000) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        while (SteadyClock::now() < due_) {
            // settling: at most the early window, once per tick
        }
        run();
    });
}

void Ticker::arm(std::function<void()> callback) {
    if (!callback) {
        cancel();
        return;
    }
    const qint64 now = TickClock::instance().now_ns();
    if (in_callback_) {
        // The next tick of the running phase, however often the callback arms.
        pending_tick_ = running_tick_ + 1;
    } else {
        phase_start_ns_ = running_deadline.value_or(now);
        pending_tick_ = 1;
    }
    const qint64 due = phase_start_ns_ + pending_tick_ * period_ns_;
    armed_interval_ns_ = std::max<qint64>(0, due - now);
    callback_ = std::move(callback);
    due_ = SteadyClock::now() + std::chrono::nanoseconds(armed_interval_ns_);
    const qint64 wake_ms = (armed_interval_ns_ - early_window.count()) / 1'000'000;
    timer_.start(static_cast<int>(std::clamp<qint64>(wake_ms, 0, INT_MAX)));
}

void Ticker::cancel() {
    timer_.stop();
    callback_ = nullptr;
    armed_interval_ns_ = -1;
}

bool Ticker::is_pending() const { return static_cast<bool>(callback_); }

qint64 Ticker::due_ticks() const {
    if (!callback_) return 0;
    const qint64 late = TickClock::instance().now_ns() - (phase_start_ns_ + pending_tick_ * period_ns_);
    return late < 0 ? 0 : 1 + late / period_ns_;
}

void Ticker::fire_now() { run(); }

qint64 Ticker::pending_interval_ms() const { return is_pending() ? armed_interval_ns_ / 1'000'000 : -1; }

void Ticker::run() {
    if (!callback_) return;
    const qint64 now = TickClock::instance().now_ns();
    const qint64 due = phase_start_ns_ + pending_tick_ * period_ns_;
    const qint64 tick = pending_tick_;
    // The callback is moved out first: it may arm the next tick, cancel, or
    // have the owner deleted later, all without touching the function that runs.
    std::function<void()> callback = std::move(callback_);
    cancel();

    const qint64 outer_tick = running_tick_;
    const qint64 outer_skipped = running_skipped_;
    const bool outer_in_callback = in_callback_;
    // However late, the phase stays: the ticks that came due meanwhile are
    // counted by the callback through skipped(), and the next one is due at
    // the phase's next second after now.
    running_skipped_ = now > due ? (now - due) / period_ns_ : 0;
    running_tick_ = tick + running_skipped_;
    in_callback_ = true;
    const std::optional<qint64> outer_deadline = running_deadline;
    running_deadline = phase_start_ns_ + running_tick_ * period_ns_;
    QPointer<Ticker> alive(this);
    callback();
    running_deadline = outer_deadline;
    if (!alive) return;
    in_callback_ = outer_in_callback;
    running_tick_ = outer_tick;
    running_skipped_ = outer_skipped;
}
