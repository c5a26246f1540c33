// A tick clock for tests: its time moves only when the test moves it.
#pragma once

#include "platform/ticker.h"

class FakeTickClock : public TickClock {
  public:
    // Installs itself as the program-wide tick clock for its lifetime.
    explicit FakeTickClock(qint64 start_ms = 0) : now_(start_ms) { TickClock::set_instance(this); }
    ~FakeTickClock() override { TickClock::set_instance(nullptr); }
    FakeTickClock(const FakeTickClock&) = delete;
    FakeTickClock& operator=(const FakeTickClock&) = delete;

    qint64 now_ms() const override { return now_; }
    void set_ms(qint64 now) { now_ = now; }
    void advance_ms(qint64 delta) { now_ += delta; }

  private:
    qint64 now_;
};
