// The program's drop-down list driven as the operator drives it, through the
// window system's keys and the mouse on its real popup: one choice from one
// opening raises one selection event, with or without a screen reader that
// listens to the keys.
#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <QtTest>
#include <memory>
#include <utility>

#include "frontdesk/drop_down_list.h"

namespace {

// A screen reader's ear on the keys, as the desktop's accessibility bridge
// lends it one: each key press and release that the window system delivers is
// held back while the listener is asked, then sent on to where it was going.
class KeyListener final : public QObject {
  public:
    KeyListener() { qApp->installEventFilter(this); }

  protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (!event->spontaneous()) return false;
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        QCoreApplication::postEvent(
            target, new QKeyEvent(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                                  key->nativeVirtualKey(), key->nativeModifiers(), key->text(),
                                  key->isAutoRepeat(), static_cast<quint16>(key->count())));
        return true;
    }
};

// A key of the window system: to the open popup, which holds the keyboard,
// else to the window of `list`; what it sets off is handled before it returns.
void press(QWidget* list, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* popup = QApplication::activePopupWidget();
    QWindow* window = (popup ? popup : list->window())->windowHandle();
    QTest::keyClick(window, key, modifiers);
    QCoreApplication::processEvents();
}

// A window with a drop-down list of A, B and C, showing A, that counts its
// selection events.
struct ListWindow {
    QWidget window;
    frontdesk::DropDownList* list = new frontdesk::DropDownList(&window);
    int selections = 0;

    ListWindow() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(list);
        list->addItems({"A", "B", "C"});
        list->setCurrentIndex(0);
        QObject::connect(list, &QComboBox::activated, list, [this] { ++selections; });
        window.show();
        window.activateWindow();
        list->setFocus();
    }

    bool shown() { return QTest::qWaitForWindowExposed(&window); }

    // Alt+Down opens the list; Down moves to the next value.
    bool open_at_next() {
        press(list, Qt::Key_Down, Qt::AltModifier);
        if (!QTest::qWaitForWindowExposed(list->view()->window())) return false;
        press(list, Qt::Key_Down);
        return true;
    }
};

}  // namespace

class TestDropDownList : public QObject {
    Q_OBJECT

  private slots:
    // Alt+Down, Down and Return or Enter: one selection event, of the value
    // that Down moved to, the list closed. With a screen reader listening,
    // the held-back press of Return came to the popup once more and chose
    // again.
    void a_key_chooses_once_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("screen_reader");
        const std::pair<const char*, std::pair<Qt::Key, Qt::KeyboardModifiers>> keys[] = {
            {"Return", {Qt::Key_Return, Qt::NoModifier}},
            {"Enter", {Qt::Key_Enter, Qt::KeypadModifier}},
        };
        for (const auto& [name, key] : keys) {
            for (const bool screen_reader : {false, true}) {
                QTest::addRow("%s%s", name, screen_reader ? ", screen reader listening" : "")
                    << int(key.first) << int(key.second) << screen_reader;
            }
        }
    }
    void a_key_chooses_once() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, screen_reader);
        std::unique_ptr<KeyListener> listener;
        if (screen_reader) listener = std::make_unique<KeyListener>();
        ListWindow w;
        QVERIFY(w.shown());
        QVERIFY(w.open_at_next());
        QCOMPARE(w.selections, 0);
        press(w.list, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(w.selections, 1);
        QCOMPARE(w.list->currentText(), QString("B"));
        QVERIFY(!w.list->view()->isVisible());
        // The list closed again: another key there chooses nothing more.
        press(w.list, Qt::Key_Return);
        QCOMPARE(w.selections, 1);
    }

    // A click on a value of the opened list chooses it, once.
    void a_click_chooses_once() {
        ListWindow w;
        QVERIFY(w.shown());
        w.list->showPopup();
        QAbstractItemView* view = w.list->view();
        QVERIFY(QTest::qWaitForWindowExposed(view->window()));
        // The popup takes no release of the click that opened it for a
        // double-click's time.
        QTest::qWait(QApplication::doubleClickInterval() + 500);
        const QPoint at(view->viewport()->width() / 2,
                        view->visualRect(view->model()->index(2, 0)).center().y());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(w.selections, 1);
        QCOMPARE(w.list->currentText(), QString("C"));
        QVERIFY(!view->isVisible());
    }
};

QTEST_MAIN(TestDropDownList)
#include "test_drop_down_list.moc"
