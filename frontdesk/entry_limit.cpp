// The length limit and refused edits of a text entry.
#include "frontdesk/entry_limit.h"

#include <QLineEdit>
#include <QValidator>

namespace frontdesk {

void limit_length(QLineEdit* entry, qsizetype limit) {
    const QString text = entry->text();
    const QList<uint> characters = text.toUcs4();
    if (characters.size() <= limit) return;
    const QString kept = QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()), limit);
    const int cursor = entry->cursorPosition();
    entry->setText(kept);  // runs this limit once more, which finds the text at the limit
    entry->setCursorPosition(qMin(cursor, static_cast<int>(kept.size())));
}

namespace {

// True when `after` holds a control character in the part that an edit of
// `before` put in: what lies between the text both share at the start and at
// the end.
bool brings_control_character(const QString& before, const QString& after) {
    const qsizetype shorter = qMin(before.size(), after.size());
    qsizetype start = 0;
    while (start < shorter && before.at(start) == after.at(start)) ++start;
    qsizetype end = 0;
    while (end < shorter - start && before.at(before.size() - 1 - end) == after.at(after.size() - 1 - end))
        ++end;
    for (qsizetype i = start; i < after.size() - end; ++i)
        if (after.at(i).category() == QChar::Other_Control) return true;  // Cc lies wholly in the BMP
    return false;
}

// QLineEdit undoes an edit whose text its validator finds Invalid, however the
// edit was made; the rule compares each text with the one before it.
class EntryRule : public QValidator {
  public:
    EntryRule(QLineEdit* entry, KeyTest key_test)
        : QValidator(entry), key_test_(key_test), before_(entry->text()) {
        connect(entry, &QLineEdit::textChanged, this, [this](const QString& text) { before_ = text; });
    }
    State validate(QString& input, int&) const override {
        if (key_test_ && !key_test_(input)) return Invalid;
        if (!showing_stored_ && brings_control_character(before_, input)) return Invalid;
        before_ = input;
        return Acceptable;
    }
    // Puts `text` into `entry` as one edit that the control-character test
    // lets through: a stored text is shown as it stands.
    void show_stored(QLineEdit* entry, const QString& text) {
        showing_stored_ = true;
        entry->selectAll();
        entry->insert(text);
        showing_stored_ = false;
    }

  private:
    KeyTest key_test_;
    mutable QString before_;  // the entry's text before the edit under test
    bool showing_stored_ = false;
};

}  // namespace

void refuse_control_characters(QLineEdit* entry, KeyTest key_test) {
    entry->setValidator(new EntryRule(entry, key_test));
}

void show_stored_text(QLineEdit* entry, const QString& text) {
    if (auto* rule = dynamic_cast<EntryRule*>(const_cast<QValidator*>(entry->validator()))) {
        rule->show_stored(entry, text);
        return;
    }
    entry->selectAll();
    entry->insert(text);
}

}  // namespace frontdesk
