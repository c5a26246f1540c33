// The program's drop-down list: a read-only list that takes a choice only from
// its opened list, so that the mouse wheel over it, closed, chooses nothing.
#pragma once

#include <QComboBox>

class QWheelEvent;

namespace frontdesk {

// A QComboBox but for the wheel: turned over the closed list, the wheel goes on
// to the window beneath, as over a label, and the list keeps its value and
// raises no selection event. Opened, the wheel scrolls the popup list, which
// is a widget of its own.
class DropDownList : public QComboBox {
  public:
    using QComboBox::QComboBox;

  protected:
    void wheelEvent(QWheelEvent* event) override;
};

}  // namespace frontdesk
