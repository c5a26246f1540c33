// The analysis records that the store keeps while it cannot take them: the
// retry every second, the word to the operator once a timer has closed, and
// (in destroy_window1) the last try when the program closes.
#include <QPushButton>
#include <QStringList>

#include "frontdesk/root_window.h"
#include "frontdesk/tavrin_window.h"
#include "platform/prompter.h"

namespace {

// "The analysis record of "ALPHA"", "The analysis records of "ALPHA", "BETA"":
// the titles in the order of the records, each in double quotes.
QString records_of(const QList<KeptRecord>& kept) {
    QStringList titles;
    for (const KeptRecord& record : kept) titles << "\"" + record.title + "\"";
    return (kept.size() == 1 ? "The analysis record of " : "The analysis records of ") + titles.join(", ");
}

QString is_are(const QList<KeptRecord>& kept) { return kept.size() == 1 ? " is" : " are"; }

QString they_are(const QList<KeptRecord>& kept) { return kept.size() == 1 ? "It is" : "They are"; }

}  // namespace

QString TavrinWindow::kept_records_text(const QList<KeptRecord>& kept, const std::string& reason,
                                        TavrinDb::FileChange change) {
    const QString because = QString::fromStdString(reason);
    const QString lost = "; " + they_are(kept).toLower() + " lost when the program closes.";
    // SQLite writes only to the file it opened, and only while that file is
    // the one at the path: the retry stores the records once that file is
    // moved back there, never into a copy or another file put in its place.
    if (change == TavrinDb::FileChange::removed || change == TavrinDb::FileChange::replaced)
        return records_of(kept) + is_are(kept) + " not stored: " + because + ". " + they_are(kept) +
               " kept, and stored only if the file the program opened is moved back to its path (a copy put "
               "there takes none)" +
               lost;
    // The file emptied in place is still the one SQLite writes to, but it
    // holds no tables, and the store makes none while the program runs. A
    // database written into it later takes the records; a copy of the file
    // as it was, written back, may not: it carries the version stamp that
    // SQLite read last, so SQLite goes on with what it read of the emptied
    // file and finds no tables.
    if (change == TavrinDb::FileChange::emptied)
        return records_of(kept) + is_are(kept) + " not stored: " + because + ". " + they_are(kept) +
               " kept, and stored only if a database is written into that same file again (the program makes "
               "no tables in it, and a copy of the file as it was may take none)" +
               lost;
    return records_of(kept) + is_are(kept) + " not stored yet: " + because + ". " + they_are(kept) +
           " kept and stored as soon as the database allows.";
}

QString TavrinWindow::lost_records_text(const QList<KeptRecord>& kept, const std::string& reason) {
    return records_of(kept) + " could not be stored: " + QString::fromStdString(reason) + ". " +
           they_are(kept) + " lost when the program closes.";
}

void TavrinWindow::retry_kept_records() { tavrindb_->store_kept(TavrinDb::LockWait::none); }

void TavrinWindow::tell_kept_records() {
    // Never over a running timer: a timer started since the close holds the
    // run buttons, and its own close tells again.
    if (!start_button_->isEnabled() || !impromptu_button_->isEnabled()) return;
    if (tavrindb_->store_kept(TavrinDb::LockWait::none) == 0) return;
    Prompter::instance().information(window1_, "Error",
                                     kept_records_text(tavrindb_->kept_records(), tavrindb_->kept_reason(),
                                                       tavrindb_->file_change_kind()));
}
