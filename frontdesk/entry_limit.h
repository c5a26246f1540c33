// The limits of a text entry: its length, cut back after each change to its
// first characters, and the edits it refuses, as the operator's entries require.
#pragma once

#include <QtGlobal>

class QLineEdit;
class QString;

namespace frontdesk {

// Cuts the text of `entry` to its first `limit` characters (code points, so a
// character outside the Basic Multilingual Plane is never split) and keeps the
// cursor where it was, or at the end when that lies beyond the cut. A text at
// or below the limit is left alone. Call it from the entry's textChanged.
void limit_length(QLineEdit* entry, qsizetype limit);

// A test of the text an entry would hold after an edit.
using KeyTest = bool (*)(const QString& text);

// The key test of `entry`: every edit, typed, composed, pasted or dropped, that
// brings a control character (Unicode category Cc) into the text, or whose
// result fails `key_test` when one is given, is undone and the entry stays as it
// was. Characters the text already held stay, so a stored text shown with
// show_stored_text keeps them and can still be edited. The empty text passes
// when `key_test` passes it, so Return still reaches the entry.
void refuse_control_characters(QLineEdit* entry, KeyTest key_test = nullptr);

// Puts `text`, which the program holds (a stored title, the stored time-up
// text), into `entry` in place of what it shows, as it stands: the control
// character rule lets it pass, while the key test and the length limit apply.
void show_stored_text(QLineEdit* entry, const QString& text);

}  // namespace frontdesk
