// "Impromptu" on the main window: the timer gets the current settings in
// their places, the run buttons are disabled until it closes, and a timer
// that cannot be built leaves them usable.
#include <QApplication>
#include <QPointer>
#include <QPushButton>

#include "frontdesk/testing/main_window_fixture.h"
#include "quickclock/impromptu_screen_one.h"
#include "timerkit/timer_window.h"

namespace {

// The timer whose control window is open, if any.
ImpromptuScreenOne* open_timer() {
    // Only a visible top-level window named "impromptu_one" counts, and the timer is looked for
    // among that window's direct children. A closed window that is still waiting for deletion is
    // hidden, so it is not reported.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() != "impromptu_one" || !window->isVisible()) continue;
        for (QObject* child : window->children())
            if (auto* timer = dynamic_cast<ImpromptuScreenOne*>(child)) return timer;
    }
    return nullptr;
}

// The fixture takes this function to fill the store. Each value is distinct from the others, so
// each comparison in the test can show that one setting reached its own field.
void store_distinct_settings(TavrinDb& db) {
    const QList<QPair<QString, QString>> settings = {{"selected_theme", "#123456"},
                                                     {"timer_foreground", "#FFFFFF"},
                                                     {"selected_font", "Liberation Mono"},
                                                     {"selected_mode", "Count Up"},
                                                     {"time_up_text", "OVER"},
                                                     {"flash_time_up", "Yes"},
                                                     {"enable_sound", "Clock Chime"},
                                                     {"sound_begins", "Last 30 Seconds"},
                                                     {"extend_screen", "enable"},
                                                     {"time_up_sign", "-"}};
    // The text "Last 30 Seconds" is checked later as the number 30 in sound_begins_int, so the
    // timer turns this setting into a number.
    for (const auto& [key, value] : settings) db.update_settings(key, value);
}

// Both buttons must be enabled. If only one of them is enabled, both helpers return false, so each
// check is strict.
bool run_buttons_enabled(TavrinWindow& w) {
    return w.start_button()->isEnabled() && w.impromptu_button()->isEnabled();
}

bool run_buttons_disabled(TavrinWindow& w) {
    return !w.start_button()->isEnabled() && !w.impromptu_button()->isEnabled();
}

}  // namespace

class RunImpromptuTest : public QObject {
    Q_OBJECT
  private slots:
    // A test that fails half-way leaves no timer to the next.
    void cleanup() {
        // The top-level list is copied into QPointers before anything is deleted. Deleting one
        // window can take others with it, and a QPointer to a widget that is already gone reads
        // null and is skipped rather than deleted twice.
        QList<QPointer<QWidget>> windows;
        for (QWidget* window : QApplication::topLevelWidgets()) windows.append(window);
        for (const QPointer<QWidget>& window : windows)
            if (window && window->objectName() == "impromptu_one") delete window.data();
    }

    void the_timer_gets_the_settings_in_their_places_and_holds_the_run_buttons() {
        MainWindowFixture fixture(store_distinct_settings);
        TavrinWindow& w = fixture.w();
        // Clicking the button opens the timer and disables both run buttons while it is open.
        w.impromptu_button()->click();
        ImpromptuScreenOne* timer = open_timer();
        QVERIFY(timer);
        QVERIFY(run_buttons_disabled(w));
        QCOMPARE(timer->get_run().selected_theme, "#123456");
        QCOMPARE(timer->get_run().timer_foreground, "#FFFFFF");
        QCOMPARE(timer->get_title_label_font().font().family(), "Liberation Mono");
        QCOMPARE(timer->get_run().time_up_text, "OVER");
        QCOMPARE(timer->get_run().flash_time_up, "Yes");
        QCOMPARE(timer->get_run().time_up_sign, "-");
        QCOMPARE(timer->get_run().enable_sound, "Clock Chime");
        QCOMPARE(timer->get_run().sound_begins_int, 30);
        QCOMPARE(timer->get_run().extend_screen, "enable");
        // Because extend_screen is "enable", the second screen's window starts at x equal to the
        // main window's screen width, which puts it past the first screen.
        QCOMPARE(timer->get_screentwo()->impromptu_two()->geometry().x(), w.screen_width());
        // The timer holds the main window through its MainWindowLink base, so the pointers are
        // compared as that type.
        QCOMPARE(timer->get_tavrinwindow(), static_cast<MainWindowLink*>(&w));

        // Escape on the control window closes the timer. The buttons are usable again at once,
        // before the deferred deletion runs.
        QTest::keyClick(timer->get_impromptu_one(), Qt::Key_Escape);
        QVERIFY(run_buttons_enabled(w));
        // This flushes deleteLater, so the closed window is really destroyed and open_timer finds
        // nothing.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!open_timer());
        // A normal run shows no box at any point.
        QVERIFY(fixture.prompter.records.isEmpty());
    }

    void a_timer_that_cannot_be_built_leaves_the_run_buttons_usable() {
        MainWindowFixture fixture;
        TavrinWindow& w = fixture.w();
        // Removing logo.ico from the program folder is what makes building the timer fail. The
        // error box then names that file.
        QVERIFY(QFile::remove(fixture.folders.program.filePath("logo.ico")));
        w.impromptu_button()->click();
        QVERIFY(!open_timer());
        QVERIFY(run_buttons_enabled(w));
        QCOMPARE(fixture.prompter.titles(), QStringList{"Error"});
        QVERIFY(fixture.prompter.records.first().text.contains("logo.ico"));
    }
};

QTEST_MAIN(RunImpromptuTest)
#include "test_run_impromptu.moc"
