// A field known by its label: an accessibility client names an entry, list or
// button after the label beside it and links the two, as in a toolkit form.
#pragma once

class QLabel;
class QWidget;

namespace frontdesk {

// Ties `label` to the field it names (its buddy): the field's accessible name
// becomes the label's text, unless the field shows a text of its own (a
// button's), and the field is "labelled by" the label. The toolkit finds a
// field's label among the widgets beside it, so both must have the same
// parent widget. Nothing that the window shows changes.
//
// The first call also makes every drop-down list of the program named after
// its label: the toolkit names a list by its current value under Linux, and
// describes a list when it is made, so this comes before any list exists (the
// main window's entries are tied in its constructor). A list then tells its
// current value as its text, open or closed, and each change of the value as
// a change of that text (one made while the list's signals are blocked is not
// told).
void label_field(QLabel* label, QWidget* field);

}  // namespace frontdesk
