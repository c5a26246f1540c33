// Title case as the time-up notification shows an event's title.
#pragma once

#include <QString>

// Each cased letter that starts the text or follows a character that is not a
// cased letter in upper case, every other cased letter in lower case:
// "WELCOME ADDRESS" gives "Welcome Address", "2ND READING" "2Nd Reading".
QString title_case(const QString& text);
