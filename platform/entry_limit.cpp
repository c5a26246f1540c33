#include "platform/entry_limit.h"

#include <QLineEdit>

namespace platform {

void limit_length(QLineEdit* entry, qsizetype limit) {
    const QString text = entry->text();
    const QList<uint> characters = text.toUcs4();
    if (characters.size() <= limit) return;
    const QString kept = QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()), limit);
    const int cursor = entry->cursorPosition();
    entry->setText(kept);  // runs this limit once more, which finds the text at the limit
    entry->setCursorPosition(qMin(cursor, static_cast<int>(kept.size())));
}

}  // namespace platform
