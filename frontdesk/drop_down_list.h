// The program's drop-down list: a read-only list that takes a choice only from
// its opened list, so that the mouse wheel over it, closed, chooses nothing,
// and each key that chooses from the opened list chooses once.
#pragma once

#include <QComboBox>

class QEvent;
class QWheelEvent;

namespace frontdesk {

// A QComboBox but for the wheel and the keys that choose. Turned over the
// closed list, the wheel goes on to the window beneath, as over a label, and
// the list keeps its value and raises no selection event. Opened, the wheel
// scrolls the popup list, which is a widget of its own.
//
// In the opened list, Return and Enter choose the current value when their
// key press comes, in the order of the keys: one press, one
// selection event. (The toolkit's popup chooses on the shortcut check that
// goes before the press. A screen reader that listens to the keys holds each
// press back and sends it on afterwards, which checks it once more: the same
// key chose twice, and before the Down pressed ahead of it had moved.)
class DropDownList : public QComboBox {
  public:
    explicit DropDownList(QWidget* parent = nullptr);

  protected:
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The shortcut check that a key press hands on to the popup, while it goes.
    const QEvent* passing_ = nullptr;
};

}  // namespace frontdesk
