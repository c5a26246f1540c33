// The deadline rule of the ticks, driven through the fake clock and fire_now().
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <utility>

#include "timerkit/testing/fake_tick_clock.h"
#include "timerkit/ticker.h"

namespace {

// A tick chain like a timer's count tick: each tick costs `work_ms` on the
// clock, then arms the next one.
struct Chain {
    Ticker ticker;
    FakeTickClock& clock;
    qint64 work_ms = 0;
    int ticks = 0;
    QList<qint64> skipped;  // what each tick was told it skipped

    explicit Chain(FakeTickClock& c) : clock(c) {}
    void tick() {
        ++ticks;
        skipped << ticker.skipped();
        clock.advance_ms(work_ms);
        ticker.arm([this] { tick(); });
    }
    void start() {
        ticker.arm([this] { tick(); });
    }
};

}  // namespace

class TickerTest : public QObject {
    Q_OBJECT
  private slots:
    void continues_the_phase_against_deadlines_data();
    void continues_the_phase_against_deadlines();
    void due_ticks_counts_what_the_loop_has_not_reached();
    void an_outside_arm_begins_a_new_phase();
    void arming_another_ticker_from_a_callback_keeps_the_running_second();
    void arm_replaces_the_pending_callback();
    void cancel_is_harmless_and_safe_inside_the_callback();
    void owner_deleted_later_from_its_callback();
    void the_real_timer_runs_the_callback();
    void the_real_timer_never_runs_a_tick_before_its_deadline();
};

// Each row: the clock time at which each tick runs, the work each tick costs,
// the interval the following tick is armed with, and the ticks each tick was
// told it skipped.
void TickerTest::continues_the_phase_against_deadlines_data() {
    QTest::addColumn<QList<qint64>>("run_at");
    QTest::addColumn<qint64>("work_ms");
    QTest::addColumn<QList<qint64>>("intervals");
    QTest::addColumn<QList<qint64>>("skipped");

    QTest::newRow("on time") << QList<qint64>{1000, 2000, 3000} << qint64(0)
                             << QList<qint64>{1000, 1000, 1000} << QList<qint64>{0, 0, 0};
    QTest::newRow("first tick 30 ms late")
        << QList<qint64>{1030, 2000} << qint64(0) << QList<qint64>{970, 1000} << QList<qint64>{0, 0};
    QTest::newRow("work of each tick costs 200 ms") << QList<qint64>{1000, 2000, 3005} << qint64(200)
                                                    << QList<qint64>{800, 800, 795} << QList<qint64>{0, 0, 0};
    QTest::newRow("late ticks never push the phase") << QList<qint64>{1400, 2900, 3999} << qint64(0)
                                                     << QList<qint64>{600, 100, 1} << QList<qint64>{0, 0, 0};
    QTest::newRow("exactly one period late: one skipped, the next on the phase")
        << QList<qint64>{2000, 3000} << qint64(0) << QList<qint64>{1000, 1000} << QList<qint64>{1, 0};
    QTest::newRow("a held-up loop: the seconds it held are counted, the phase kept")
        << QList<qint64>{6400, 7000, 8000} << qint64(0) << QList<qint64>{600, 1000, 1000}
        << QList<qint64>{5, 0, 0};
    QTest::newRow("held up twice in a row")
        << QList<qint64>{2001, 4500} << qint64(0) << QList<qint64>{999, 500} << QList<qint64>{1, 1};
    QTest::newRow("woken after a long suspend: one tick, all of it counted")
        << QList<qint64>{3'600'000, 3'601'000} << qint64(0) << QList<qint64>{1000, 1000}
        << QList<qint64>{3599, 0};
    QTest::newRow("run early by the seam keeps the deadlines")
        << QList<qint64>{0, 0} << qint64(0) << QList<qint64>{2000, 3000} << QList<qint64>{0, 0};
}

void TickerTest::continues_the_phase_against_deadlines() {
    QFETCH(QList<qint64>, run_at);
    QFETCH(qint64, work_ms);
    QFETCH(QList<qint64>, intervals);
    QFETCH(QList<qint64>, skipped);

    FakeTickClock clock(0);
    Chain chain(clock);
    chain.work_ms = work_ms;
    chain.start();
    QCOMPARE(chain.ticker.pending_interval_ms(), 1000);
    for (int i = 0; i < run_at.size(); ++i) {
        clock.set_ms(run_at[i]);
        chain.ticker.fire_now();
        QCOMPARE(chain.ticks, i + 1);
        QVERIFY(chain.ticker.is_pending());
        QCOMPARE(chain.ticker.pending_interval_ms(), intervals[i]);
    }
    QCOMPARE(chain.skipped, skipped);
    QCOMPARE(chain.ticker.skipped(), 0);  // outside the callback
}

// The ticks a move or a close finds due and not yet run: they are the seconds
// that passed while the loop did not reach the pending tick.
void TickerTest::due_ticks_counts_what_the_loop_has_not_reached() {
    FakeTickClock clock(0);
    Chain chain(clock);
    QCOMPARE(chain.ticker.due_ticks(), 0);  // nothing pending
    chain.start();
    for (const auto& [at, due] :
         QList<std::pair<qint64, qint64>>{{999, 0}, {1000, 1}, {1999, 1}, {5200, 5}}) {
        clock.set_ms(at);
        QCOMPARE(chain.ticker.due_ticks(), due);
    }
    chain.ticker.fire_now();  // at 5200: the tick stands for the five due
    QCOMPARE(chain.skipped, QList<qint64>{4});
    QCOMPARE(chain.ticker.due_ticks(), 0);
    chain.ticker.cancel();
    clock.set_ms(9000);
    QCOMPARE(chain.ticker.due_ticks(), 0);
}

void TickerTest::an_outside_arm_begins_a_new_phase() {
    FakeTickClock clock(0);
    Chain chain(clock);
    chain.start();
    clock.set_ms(1030);
    chain.ticker.fire_now();  // next due at 2000
    QCOMPARE(chain.ticker.pending_interval_ms(), 970);

    // A resume at 1500 cancels and ticks at once, from outside any callback.
    clock.set_ms(1500);
    chain.ticker.cancel();
    chain.start();
    QCOMPARE(chain.ticker.pending_interval_ms(), 1000);  // due at 2500, not 2000

    clock.set_ms(2510);
    chain.ticker.fire_now();
    QCOMPARE(chain.ticker.pending_interval_ms(), 990);  // the new phase goes on: due at 3500
}

void TickerTest::arming_another_ticker_from_a_callback_keeps_the_running_second() {
    // The last count tick hands over to the time-up tick, which keeps the
    // count's second however late the handing tick ran and however long its
    // work took.
    for (const auto& [run_at, interval] : QList<std::pair<qint64, qint64>>{{1030, 920}, {3450, 500}}) {
        FakeTickClock clock(0);
        Ticker count;
        Ticker time_up;
        count.arm([&] {
            clock.advance_ms(50);
            time_up.arm([] {});
        });
        clock.set_ms(run_at);
        count.fire_now();
        QVERIFY(!count.is_pending());
        QCOMPARE(time_up.pending_interval_ms(), interval);
    }
}

void TickerTest::arm_replaces_the_pending_callback() {
    FakeTickClock clock(0);
    Ticker ticker;
    QStringList ran;
    ticker.arm([&] { ran << "first"; });
    ticker.arm([&] { ran << "second"; });
    ticker.fire_now();
    ticker.fire_now();  // nothing pending any more: no-op
    QCOMPARE(ran, QStringList{"second"});
    QVERIFY(!ticker.is_pending());
    QCOMPARE(ticker.pending_interval_ms(), -1);

    // Arming twice inside one callback still arms the next tick of the phase once.
    ticker.arm([&] {
        ticker.arm([&] { ran << "replaced"; });
        ticker.arm([&] { ran << "next"; });
    });
    clock.set_ms(1000);
    ticker.fire_now();
    QCOMPARE(ticker.pending_interval_ms(), 1000);
    ticker.fire_now();
    QCOMPARE(ran, (QStringList{"second", "next"}));
}

void TickerTest::cancel_is_harmless_and_safe_inside_the_callback() {
    FakeTickClock clock(0);
    Ticker ticker;
    ticker.cancel();  // never armed
    QVERIFY(!ticker.is_pending());

    int runs = 0;
    ticker.arm([&] {
        ++runs;
        ticker.arm([&] { ++runs; });
        ticker.cancel();  // the owner moves on within its own tick
        ticker.cancel();
    });
    ticker.fire_now();
    QCOMPARE(runs, 1);
    QVERIFY(!ticker.is_pending());
    ticker.fire_now();
    QCOMPARE(runs, 1);
}

void TickerTest::owner_deleted_later_from_its_callback() {
    FakeTickClock clock(0);
    struct Owner : QObject {
        Ticker ticker{this};
        int runs = 0;
    };
    QPointer<Owner> owner = new Owner;
    owner->ticker.arm([o = owner.data()] {
        ++o->runs;
        o->deleteLater();                   // the close handler hides and deletes later
        o->ticker.arm([o] { ++o->runs; });  // a tick armed before the close
    });
    owner->ticker.fire_now();
    QVERIFY(owner);
    QCOMPARE(owner->runs, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!owner);
}

void TickerTest::the_real_timer_runs_the_callback() {
    // The wiring of the system timer, not its timing: a 1 ms period.
    Ticker ticker(nullptr, 1);
    int runs = 0;
    ticker.arm([&] {
        if (++runs < 3) ticker.arm([&] { ++runs; });
    });
    QTRY_COMPARE_WITH_TIMEOUT(runs, 2, 5000);
    QVERIFY(!ticker.is_pending());
}

void TickerTest::the_real_timer_never_runs_a_tick_before_its_deadline() {
    // The system timer is armed early; the tick waits out the rest. However
    // late a busy machine makes it, it can never come early.
    Ticker ticker(nullptr, 50);
    QElapsedTimer since_arming;
    QList<qint64> ran_at_ns;
    const auto tick = [&] {
        ran_at_ns.append(since_arming.nsecsElapsed());
        ticker.arm([&] { ran_at_ns.append(since_arming.nsecsElapsed()); });
    };
    since_arming.start();
    ticker.arm(tick);
    QTRY_COMPARE_WITH_TIMEOUT(ran_at_ns.size(), 2, 10000);
    QVERIFY2(ran_at_ns[0] >= 50'000'000, qPrintable(QString::number(ran_at_ns[0])));
    QVERIFY2(ran_at_ns[1] >= 100'000'000, qPrintable(QString::number(ran_at_ns[1])));
}

QTEST_GUILESS_MAIN(TickerTest)
#include "test_ticker.moc"
