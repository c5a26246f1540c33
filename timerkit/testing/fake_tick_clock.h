// A tick clock for tests: its time moves only when the test moves it.
#pragma once

#include "timerkit/ticker.h"

class FakeTickClock : public TickClock {
  public:
    // Installs itself as the program-wide tick clock for its lifetime.
    explicit FakeTickClock(qint64 start_ms = 0) : now_ns_(start_ms * 1'000'000) {
        TickClock::set_instance(this);
    }
    ~FakeTickClock() override { TickClock::set_instance(nullptr); }
    FakeTickClock(const FakeTickClock&) = delete;
    FakeTickClock& operator=(const FakeTickClock&) = delete;

    qint64 now_ns() const override { return now_ns_; }
    void set_ms(qint64 now) { now_ns_ = now * 1'000'000; }
    void advance_ms(qint64 delta) { now_ns_ += delta * 1'000'000; }

  private:
    qint64 now_ns_;
};
