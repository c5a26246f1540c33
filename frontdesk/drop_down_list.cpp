// The program's drop-down list, which the mouse wheel does not step and which
// chooses once for each key that chooses.
#include "frontdesk/drop_down_list.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWheelEvent>

namespace frontdesk {

namespace {

// The keys with which the toolkit's popup chooses its current value (F4 and
// Alt+Down close it with the value it had).
bool chooses(const QKeyEvent* key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

}  // namespace

DropDownList::DropDownList(QWidget* parent) : QComboBox(parent) {
    // view() makes the popup, which watches its list first; a watcher added
    // later is asked before it.
    view()->installEventFilter(this);
}

void DropDownList::wheelEvent(QWheelEvent* event) { event->ignore(); }

bool DropDownList::eventFilter(QObject* watched, QEvent* event) {
    if (watched != view() || event == passing_) return QComboBox::eventFilter(watched, event);
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return QComboBox::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (!chooses(key)) return QComboBox::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // Taken as a key of the list's: its press follows, and chooses.
        event->accept();
        return true;
    }
    if (!view()->isVisible()) return QComboBox::eventFilter(watched, event);
    // The press: the popup chooses as on its shortcut check, once.
    QKeyEvent check(QEvent::ShortcutOverride, key->key(), key->modifiers(), key->nativeScanCode(),
                    key->nativeVirtualKey(), key->nativeModifiers(), key->text(), key->isAutoRepeat(),
                    static_cast<quint16>(key->count()));
    const QPointer<DropDownList> alive(this);
    passing_ = &check;
    QCoreApplication::sendEvent(view(), &check);
    if (alive) passing_ = nullptr;
    return true;
}

}  // namespace frontdesk
