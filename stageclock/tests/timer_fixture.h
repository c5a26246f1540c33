// A schedule timer on a store in temporary folders, for the stageclock tests:
// a program folder with the built template and icon, a per-user data root,
// the store, a main window stand-in that records the run buttons' states, and
// fakes for sound, notifications, the foreground title and the screen reader.
#pragma once

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <QtTest>
#include <memory>

#include "platform/testing/fake_foreground_title.h"
#include "platform/testing/fake_notifier.h"
#include "platform/testing/fake_screen_reader.h"
#include "platform/testing/fake_sound_player.h"
#include "platform/testing/program_folder.h"
#include "platform/testing/scripted_prompter.h"
#include "stageclock/timer_screen_one.h"
#include "stageclock/timer_screen_two.h"
#include "tavrin_db/tavrin_db.h"
#include "timerkit/run_settings.h"
#include "timerkit/testing/fake_main_window_link.h"
#include "timerkit/testing/fake_tick_clock.h"
#include "timerkit/testing/test_run_settings.h"

// Rows as the main window lists them: positions from 0, store ids from 101.
inline QList<EventListRow> rows_of(std::initializer_list<std::pair<const char*, int>> events) {
    QList<EventListRow> rows;
    for (const auto& [title, minutes] : events)
        rows.append({rows.size(), 101 + rows.size(), QString::fromUtf8(title), minutes});
    return rows;
}

// The data of a test run once in each timer mode: the column "mode".
inline void add_both_modes() {
    QTest::addColumn<QString>("mode");
    QTest::newRow("count down") << "Count Down";
    QTest::newRow("count up") << "Count Up";
}

struct TimerFixture {
    // The ticks' clock stands still unless a test moves it: however slowly the
    // test itself runs, no tick is ever late by its own time.
    FakeTickClock clock;
    ProgramFolderCopy folders;
    ScriptedPrompter prompter;
    FakeSoundPlayer sound;
    FakeScreenReader reader;
    // A test of the real platform services resets these.
    std::unique_ptr<FakeNotifier> notifier = std::make_unique<FakeNotifier>();
    std::unique_ptr<FakeForegroundTitle> foreground = std::make_unique<FakeForegroundTitle>("Tavrin");
    std::unique_ptr<TavrinDb> db;
    FakeMainWindowLink link;
    RunSettings settings = test_run_settings();
    QPointer<QWidget> control;  // the running timer's control window
    QPointer<QWidget> display;

    TimerFixture() : db(std::make_unique<TavrinDb>()) {}

    ~TimerFixture() {
        delete control.data();  // the timer goes with its control window
        delete display.data();
    }

    // Starts a run of `rows` from the row at `position`.
    TimerScreenOne& start(const QList<EventListRow>& rows, qint64 position = 0) {
        const EventListRow selected = position >= 0 && position < rows.size()
                                          ? rows.at(position)
                                          : EventListRow{position, 999, "GONE", 1};
        auto* timer = new TimerScreenOne(selected, rows, settings, db.get(), &link);
        control = timer->get_timer_one();
        display = timer->get_screentwo()->timer_two();
        return *timer;
    }

    // Lets `n` seconds pass: runs the pending tick, whichever kind it is, `n`
    // times. Stops early when no tick is pending.
    static void seconds(TimerScreenOne& timer, int n = 1) {
        for (int i = 0; i < n; ++i) {
            Ticker* pending = nullptr;
            for (Ticker* ticker :
                 {&timer.get_count_down_run(), &timer.get_count_up_run(), &timer.get_time_up_run()})
                if (ticker->is_pending()) pending = ticker;
            if (!pending) return;
            pending->fire_now();
        }
    }

    // Runs the ticks of `n` seconds each at its own second on the tick clock,
    // which starts at 0 with the run.
    void seconds_on_time(TimerScreenOne& timer, int n) {
        for (int second = 1; second <= n; ++second) {
            clock.set_ms(second * 1000);
            seconds(timer);
        }
    }

    static int pending_ticks(TimerScreenOne& timer) {
        return timer.get_count_down_run().is_pending() + timer.get_count_up_run().is_pending() +
               timer.get_time_up_run().is_pending();
    }

    QList<AnalysisRow> records() { return db->view_analysis(settings.date); }
};
