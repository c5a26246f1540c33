// The timer windows' keys, close box and labels.
#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

#include "timerkit/timer_label.h"
#include "timerkit/timer_window.h"

class TimerWindowTest : public QObject {
    Q_OBJECT
  private slots:
    // Binding a key again hides the earlier binding; Shift+Space still reaches it, so the modifier
    // does not pick another binding.
    void a_key_runs_its_newest_binding_until_unbound_by_that_id() {
        timerkit::TimerWindow window;
        QStringList ran;
        const int first = window.bind(Qt::Key_Space, [&] { ran << "first"; });
        const int second = window.bind(Qt::Key_Space, [&] { ran << "second"; });
        QTest::keyClick(&window, Qt::Key_Space);
        QTest::keyClick(&window, Qt::Key_Space, Qt::ShiftModifier);
        QCOMPARE(ran, QStringList({"second", "second"}));

        window.unbind(Qt::Key_Space, first);  // an id replaced long ago removes nothing
        QVERIFY(window.is_bound(Qt::Key_Space));
        // Unbinding with the current id leaves Space with no binding, so the next click runs
        // nothing and ran stays at two.
        window.unbind(Qt::Key_Space, second);
        QTest::keyClick(&window, Qt::Key_Space);
        QCOMPARE(ran.size(), 2);
    }

    void a_handler_may_rebind_its_own_key_and_a_failure_ends_only_the_handler() {
        timerkit::TimerWindow window;
        QStringList ran;
        // The handler rebinds Space while it runs; the new binding takes effect only from the next
        // press, so the first press logs start and the second logs pause.
        window.bind(Qt::Key_Space, [&] {
            window.bind(Qt::Key_Space, [&] { ran << "pause"; });
            ran << "start";
        });
        window.bind(Qt::Key_Up, [] { throw std::runtime_error("broken"); });
        QTest::keyClick(&window, Qt::Key_Space);
        // The exception from the Up handler must stay inside the window: the following Space press
        // still runs.
        QTest::keyClick(&window, Qt::Key_Up);
        QTest::keyClick(&window, Qt::Key_Space);
        QCOMPARE(ran, QStringList({"start", "pause"}));
    }

    // Key events as the window system may deliver a held key: P a press, p a
    // press flagged as a repeat, R a release, r a release flagged as a repeat,
    // F the window losing the focus. Space ignores repeats, Right takes them.
    void a_binding_may_ignore_the_repeats_of_a_held_key_data() {
        QTest::addColumn<QString>("events");
        QTest::addColumn<int>("pauses");
        QTest::addColumn<int>("moves");
        // Space counts only the first unflagged press; Right counts all three presses, flagged or
        // not, and no release counts for either.
        QTest::newRow("repeats flagged") << "P p p R" << 1 << 3;
        QTest::newRow("repeats flagged as release and press pairs") << "P r p r p R" << 1 << 3;
        // Presses with no release between them are held repeats to Space even without the flag.
        QTest::newRow("presses without releases, unflagged") << "P P P R" << 1 << 3;
        QTest::newRow("two presses") << "P R P R" << 2 << 2;
        QTest::newRow("held again after a release") << "P P R P P R" << 2 << 4;
        // The focus loss ends the hold, so the next press is fresh for Space: two pauses.
        QTest::newRow("the release went to another window") << "P F P R" << 2 << 2;
    }

    void a_binding_may_ignore_the_repeats_of_a_held_key() {
        QFETCH(QString, events);
        QFETCH(int, pauses);
        QFETCH(int, moves);
        timerkit::TimerWindow window;
        int paused = 0;
        int moved = 0;
        window.bind(
            Qt::Key_Space, [&] { ++paused; }, false);
        window.bind(Qt::Key_Right, [&] { ++moved; });
        // Each sequence plays for Space, then Right; every row ends with R, so Space is released
        // before Right's events begin.
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Right}) {
            for (const QString& event : events.split(' ')) {
                if (event == "F") {
                    QFocusEvent out(QEvent::FocusOut);
                    QApplication::sendEvent(&window, &out);
                    continue;
                }
                const bool press = event.toUpper() == "P";
                // The letter's case alone sets the autorepeat flag: lower case is a repeat.
                QKeyEvent key_event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier,
                                    QString(), event.at(0).isLower());
                QApplication::sendEvent(&window, &key_event);
            }
        }
        QCOMPARE(paused, pauses);
        QCOMPARE(moved, moves);
    }

    void the_close_box_runs_the_close_handler_and_keeps_the_window() {
        timerkit::TimerWindow window;
        window.show();
        int closes = 0;
        window.close_handler = [&] { ++closes; };
        // close() returns false: the close is refused, the handler runs once and the window stays
        // shown.
        QVERIFY(!window.close());
        QCOMPARE(closes, 1);
        QVERIFY(window.isVisible());
    }

    void the_icon_must_be_in_the_program_folder() {
        QTemporaryDir folder;
        const QString previous = QDir::currentPath();
        // The icon is read from the working directory: an empty temporary folder makes
        // program_icon() throw, and copying logo.ico from the folder in TAVRIN_PROGRAM_DIR makes
        // it load.
        QDir::setCurrent(folder.path());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, timerkit::program_icon());
        QVERIFY(QFile::copy(qEnvironmentVariable("TAVRIN_PROGRAM_DIR") + "/logo.ico", "logo.ico"));
        QVERIFY(!timerkit::program_icon().isNull());
        QDir::setCurrent(previous);
    }

    void labels_take_named_and_hex_colours_and_ignore_other_texts() {
        QLabel* label = timerkit::make_timer_label(nullptr, "time_label");
        QCOMPARE(label->textFormat(), Qt::PlainText);
        timerkit::set_label_colours(label, "#1e90ff", "white");
        // The background comes from the first argument, the text colour from the second.
        QCOMPARE(label->palette().color(QPalette::Window), QColor(0x1e, 0x90, 0xff));
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(255, 255, 255));
        // A colour text with anything after the colour is ignored, keeping the earlier background,
        // while the valid red still applies: each colour is checked on its own.
        timerkit::set_label_colours(label, "black; image: url(x)", "red");
        QCOMPARE(label->palette().color(QPalette::Window), QColor(0x1e, 0x90, 0xff));
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        delete label;
    }
};

QTEST_MAIN(TimerWindowTest)
#include "test_timer_window.moc"
