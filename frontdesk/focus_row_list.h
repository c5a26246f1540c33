// A list of rows whose current (focus) row is only ever one the operator chose:
// a press of mouse button 1 on a row or a move with the arrow keys makes a row
// current, gaining the keyboard focus does not (a plain view would make its
// first row current then, and a release would record a row nobody chose).
// Rebuilding the list leaves it with no current row.
#pragma once

#include <QTreeWidget>
#include <functional>

namespace frontdesk {

class FocusRowList : public QTreeWidget {
  public:
    explicit FocusRowList(QWidget* parent = nullptr);

    // Every release of mouse button 1 over the list, its headings included.
    std::function<void()> on_release;
    // Every double click of mouse button 1 on the rows' area, with its vertical
    // position in the viewport.
    std::function<void(int y)> on_double_click;

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace frontdesk
