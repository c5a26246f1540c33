// The program's drop-down list, which the mouse wheel does not step.
#include "frontdesk/drop_down_list.h"

#include <QWheelEvent>

namespace frontdesk {

void DropDownList::wheelEvent(QWheelEvent* event) { event->ignore(); }

}  // namespace frontdesk
