// The timer windows' keys, close box and labels.
#include <QApplication>
#include <QDir>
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
        window.unbind(Qt::Key_Space, second);
        QTest::keyClick(&window, Qt::Key_Space);
        QCOMPARE(ran.size(), 2);
    }

    void a_handler_may_rebind_its_own_key_and_a_failure_ends_only_the_handler() {
        timerkit::TimerWindow window;
        QStringList ran;
        window.bind(Qt::Key_Space, [&] {
            window.bind(Qt::Key_Space, [&] { ran << "pause"; });
            ran << "start";
        });
        window.bind(Qt::Key_Up, [] { throw std::runtime_error("broken"); });
        QTest::keyClick(&window, Qt::Key_Space);
        QTest::keyClick(&window, Qt::Key_Up);
        QTest::keyClick(&window, Qt::Key_Space);
        QCOMPARE(ran, QStringList({"start", "pause"}));
    }

    void a_binding_may_ignore_the_repeats_of_a_held_key() {
        timerkit::TimerWindow window;
        int pauses = 0;
        int moves = 0;
        window.bind(
            Qt::Key_Space, [&] { ++pauses; }, false);
        window.bind(Qt::Key_Right, [&] { ++moves; });
        for (const bool repeat : {false, true, true}) {
            for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Right}) {
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), repeat);
                QApplication::sendEvent(&window, &press);
            }
        }
        QCOMPARE(pauses, 1);
        QCOMPARE(moves, 3);
    }

    void the_close_box_runs_the_close_handler_and_keeps_the_window() {
        timerkit::TimerWindow window;
        window.show();
        int closes = 0;
        window.close_handler = [&] { ++closes; };
        QVERIFY(!window.close());
        QCOMPARE(closes, 1);
        QVERIFY(window.isVisible());
    }

    void the_icon_must_be_in_the_program_folder() {
        QTemporaryDir folder;
        const QString previous = QDir::currentPath();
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
        QCOMPARE(label->palette().color(QPalette::Window), QColor(0x1e, 0x90, 0xff));
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(255, 255, 255));
        timerkit::set_label_colours(label, "black; image: url(x)", "red");
        QCOMPARE(label->palette().color(QPalette::Window), QColor(0x1e, 0x90, 0xff));
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        delete label;
    }
};

QTEST_MAIN(TimerWindowTest)
#include "test_timer_window.moc"
