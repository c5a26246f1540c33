// What the lists of the main window and its dialogs share: their height in
// rows, measured once on a row of the list's own font, and the silver shading
// of the even rows.
#pragma once

#include <QBrush>

class QTreeWidget;
class QTreeWidgetItem;

namespace frontdesk {

// The silver of the even rows of every list.
QBrush silver();

// The height of `list` showing `rows` rows below its headings, with its frame.
int height_of_rows(QTreeWidget* list, int rows);

// Tags the row at `position` (from 0) "even" or "odd" (on column 0, for the
// tests) and shades every column of an even row silver; odd rows keep the
// list's own background.
void shade_row(QTreeWidgetItem* item, long long position);

}  // namespace frontdesk
