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
    header()->viewport()->installEventFilter(this);
}

void FocusRowList::focusInEvent(QFocusEvent* event) {
    const bool had_current = currentIndex().isValid();
    QTreeWidget::focusInEvent(event);
    if (!had_current && currentIndex().isValid())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void FocusRowList::mouseReleaseEvent(QMouseEvent* event) {
    QTreeWidget::mouseReleaseEvent(event);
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
    return QTreeWidget::eventFilter(watched, event);
}

}  // namespace frontdesk
