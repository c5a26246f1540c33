// A list whose current row is only ever one the operator chose.
#include "frontdesk/focus_row_list.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>

namespace frontdesk {

FocusRowList::FocusRowList(QWidget* parent) : QTreeWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    // The header's viewport is watched too, so a release of button 1 on the headings also calls
    // on_release.
    header()->viewport()->installEventFilter(this);
}

// Clicks and keys still move the current row but never change the selection; only show_chosen_row
// highlights.
QItemSelectionModel::SelectionFlags FocusRowList::selectionCommand(const QModelIndex&, const QEvent*) const {
    return QItemSelectionModel::NoUpdate;
}

void FocusRowList::mousePressEvent(QMouseEvent* event) {
    // The keyboard focus comes with the press all the same.
    if (!itemAt(event->position().toPoint())) {
        // The press is taken here and not passed on, so a press on the empty part changes neither
        // the current row nor the selection.
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void FocusRowList::focusInEvent(QFocusEvent* event) {
    const bool had_current = currentIndex().isValid();
    QTreeWidget::focusInEvent(event);
    // Gaining focus made a row current where none was, so the current index is cleared again,
    // leaving the selection untouched.
    if (!had_current && currentIndex().isValid())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void FocusRowList::mouseReleaseEvent(QMouseEvent* event) {
    QTreeWidget::mouseReleaseEvent(event);
    // Called after the base handler, so currentItem() already reflects the press.
    if (event->button() == Qt::LeftButton && on_release) on_release();
}

void FocusRowList::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && on_double_click)
        on_double_click(event->position().toPoint().y());
}

bool FocusRowList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == header()->viewport() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && on_release)
        on_release();
    // The release is not consumed; the header still handles it.
    return QTreeWidget::eventFilter(watched, event);
}

void show_chosen_row(QTreeWidget* list, std::optional<qint64> position) {
    // With three rows, position 3 or -1 gives no item, so the selection is cleared and the current
    // row stays.
    QTreeWidgetItem* item = position && *position >= 0 && *position < list->topLevelItemCount()
                                ? list->topLevelItem(static_cast<int>(*position))
                                : nullptr;
    if (item)
        list->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        list->clearSelection();
}

}  // namespace frontdesk
