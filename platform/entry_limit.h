// The length limit of a text entry: applied after each change, it cuts the
// text back to its first characters, as the operator's entries require.
#pragma once

#include <QtGlobal>

class QLineEdit;

namespace platform {

// Cuts the text of `entry` to its first `limit` characters (code points, so a
// character outside the Basic Multilingual Plane is never split) and keeps the
// cursor where it was, or at the end when that lies beyond the cut. A text at
// or below the limit is left alone. Call it from the entry's textChanged.
void limit_length(QLineEdit* entry, qsizetype limit);

}  // namespace platform
