#include "platform/ticker.h"

#include <QElapsedTimer>
#include <QPointer>
#include <algorithm>
#include <climits>

namespace {

class MonotonicClock : public TickClock {
  public:
    MonotonicClock() { timer_.start(); }
    qint64 now_ms() const override { return timer_.elapsed(); }

  private:
    QElapsedTimer timer_;
};

TickClock* installed_clock = nullptr;

}  // namespace

TickClock& TickClock::instance() {
    static MonotonicClock monotonic;
    return installed_clock ? *installed_clock : monotonic;
}

void TickClock::set_instance(TickClock* clock) { installed_clock = clock; }

Ticker::Ticker(QObject* parent, qint64 period_ms) : QObject(parent), period_(std::max<qint64>(1, period_ms)) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Ticker::run);
}

void Ticker::arm(std::function<void()> callback) {
    if (!callback) {
        cancel();
        return;
    }
    const qint64 now = TickClock::instance().now_ms();
    if (in_callback_) {
        // The next tick of the running phase, however often the callback arms.
        pending_tick_ = running_tick_ + 1;
    } else {
        phase_start_ = now;
        pending_tick_ = 1;
    }
    const qint64 due = phase_start_ + pending_tick_ * period_;
    armed_interval_ = std::clamp<qint64>(due - now, 0, INT_MAX);
    callback_ = std::move(callback);
    timer_.start(static_cast<int>(armed_interval_));
}

void Ticker::cancel() {
    timer_.stop();
    callback_ = nullptr;
    armed_interval_ = -1;
}

bool Ticker::is_pending() const { return static_cast<bool>(callback_); }

void Ticker::fire_now() { run(); }

qint64 Ticker::pending_interval_ms() const { return is_pending() ? armed_interval_ : -1; }

void Ticker::run() {
    if (!callback_) return;
    const qint64 now = TickClock::instance().now_ms();
    const qint64 due = phase_start_ + pending_tick_ * period_;
    const qint64 tick = pending_tick_;
    // The callback is moved out first: it may arm the next tick, cancel, or
    // have the owner deleted later, all without touching the function that runs.
    std::function<void()> callback = std::move(callback_);
    cancel();

    const qint64 outer_tick = running_tick_;
    const bool outer_in_callback = in_callback_;
    if (now - due > period_) {
        phase_start_ = now;  // too late to keep the old phase: start afresh
        running_tick_ = 0;
    } else {
        running_tick_ = tick;
    }
    in_callback_ = true;
    QPointer<Ticker> alive(this);
    callback();
    if (!alive) return;
    in_callback_ = outer_in_callback;
    running_tick_ = outer_tick;
}
