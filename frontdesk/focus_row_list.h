// A list of rows whose current (focus) row is only ever one the operator chose:
// a press of mouse button 1 on a row or a move with the arrow keys makes a row
// current, gaining the keyboard focus does not (a plain view would make its
// first row current then, and a release would record a row nobody chose).
// A press on the empty part changes nothing. The highlight is the owner's: the
// list never highlights a row itself, the owner shows its chosen row with
// show_chosen_row().
#pragma once

#include <QTreeWidget>
#include <functional>
#include <optional>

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
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Highlights the row at `position` of `list` (from 0) and makes it current; with
// no position, or one the list does not have, no row is highlighted and the
// current row stays.
void show_chosen_row(QTreeWidget* list, std::optional<qint64> position);

}  // namespace frontdesk
