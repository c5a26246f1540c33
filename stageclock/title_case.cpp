// Title case for the time-up notification: a letter after a letter is lower
// case, any other letter title case.
#include "stageclock/title_case.h"

#include <QChar>
#include <QList>

namespace {

bool is_cased(char32_t c) { return QChar::isLower(c) || QChar::isUpper(c) || QChar::isTitleCase(c); }

}  // namespace

QString title_case(const QString& text) {
    QList<uint> code_points = text.toUcs4();
    bool after_cased = false;
    for (uint& c : code_points) {
        const bool cased = is_cased(c);
        if (cased) c = after_cased ? QChar::toLower(c) : QChar::toTitleCase(c);
        after_cased = cased;
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(code_points.constData()), code_points.size());
}
