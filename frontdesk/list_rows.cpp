// The height in rows and the even-row shading that the program's lists share.
#include "frontdesk/list_rows.h"

#include <QBrush>
#include <QColor>
#include <QHeaderView>
#include <QTreeWidget>

namespace frontdesk {

// The silver is made anew on each call, so every shaded row gets its own brush of the same colour.
QBrush silver() { return QBrush(QColor("#C0C0C0")); }

// The height of one row is measured on a temporary row with "0" in every column, so it follows the
// list's own font. The probe is added, measured as row 0 and deleted. With an empty list, that
// makes row 0 the probe itself.
int height_of_rows(QTreeWidget* list, int rows) {
    QStringList zeros;
    for (int column = 0; column < list->columnCount(); ++column) zeros << QStringLiteral("0");
    auto* probe = new QTreeWidgetItem(list, zeros);
    const int row_height = list->sizeHintForRow(0);
    delete probe;
    // The header's height, plus `rows` rows, plus the frame on the top and on the bottom.
    return list->header()->sizeHint().height() + rows * row_height + 2 * list->frameWidth();
}

void shade_row(QTreeWidgetItem* item, long long position) {
    // Positions count from 0, so the first row (0) is even and silver. A row at position 3 is
    // tagged "odd" and keeps the list's own background.
    const bool even = position % 2 == 0;
    item->setData(0, Qt::UserRole, even ? QStringLiteral("even") : QStringLiteral("odd"));
    if (!even) return;
    const QBrush brush = silver();
    for (int column = 0; column < item->columnCount(); ++column) item->setBackground(column, brush);
}

}  // namespace frontdesk
