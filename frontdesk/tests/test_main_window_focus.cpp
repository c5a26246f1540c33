// The main window's keyboard focus stays where the operator put it: a click
// on a side button takes no focus, and greying the run buttons moves the focus
// off them to the title entry, never on to the next button.
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

#include "frontdesk/testing/main_window_fixture.h"

namespace {

void activate(MainWindowFixture& f) {
    f.root->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.root));
}

QWidget* named(TavrinWindow& w, const QString& name) { return w.root_window()->findChild<QWidget*>(name); }

QString focus_of(TavrinWindow& w) {
    const QWidget* focus = w.root_window()->focusWidget();
    return focus ? focus->objectName() : QString();
}

// Impromptu timers opened by a test go with it.
void close_timers() {
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets()) windows.append(window);
    for (const QPointer<QWidget>& window : windows)
        if (window && window->objectName() == "impromptu_one") delete window.data();
}

}  // namespace

class TestMainWindowFocus : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() { close_timers(); }

    void greying_the_run_buttons_data() {
        QTest::addColumn<QString>("focus");  // where the operator put the focus, by Tab
        QTest::addColumn<QString>("after");
        QTest::newRow("on Run Schedule") << "Run Schedule"
                                         << "title_entry";
        QTest::newRow("on Impromptu") << "Impromptu"
                                      << "title_entry";
        QTest::newRow("in the minutes entry") << "time_entry"
                                              << "time_entry";
        QTest::newRow("in the list") << "event_list"
                                     << "event_list";
        QTest::newRow("on Delete Event") << "Delete Event"
                                         << "Delete Event";
    }

    void greying_the_run_buttons() {
        QFETCH(QString, focus);
        QFETCH(QString, after);
        MainWindowFixture f;
        TavrinWindow& w = f.w();
        activate(f);
        named(w, focus)->setFocus(Qt::TabFocusReason);
        QCOMPARE(focus_of(w), focus);
        w.run_button_state("disabled");
        QCOMPARE(focus_of(w), after);
        w.run_button_state("active");
        QCOMPARE(focus_of(w), after);
    }

    void a_click_on_a_side_button_takes_no_focus_data() {
        QTest::addColumn<QString>("button");
        for (const char* button :
             {"Add Event", "Update Event", "Clear / New", "Run Schedule", "Impromptu", "Delete Event"})
            QTest::newRow(button) << button;
    }

    // Each click either leaves the focus in the minutes entry or, where its
    // handler says so, puts it in the title entry; never on a button.
    void a_click_on_a_side_button_takes_no_focus() {
        QFETCH(QString, button);
        MainWindowFixture f;
        TavrinWindow& w = f.w();
        activate(f);
        w.time_entry()->setFocus(Qt::MouseFocusReason);
        QTest::mouseClick(named(w, button), Qt::LeftButton);
        QVERIFY2(QStringList({"time_entry", "title_entry"}).contains(focus_of(w)), qPrintable(focus_of(w)));
    }
};

QTEST_MAIN(TestMainWindowFocus)
#include "test_main_window_focus.moc"
