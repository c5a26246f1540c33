// The analysis records that the store keeps while it cannot take them: the
// retry every second, the word to the operator once a timer has closed, and
// (in destroy_window1) the last try when the program closes.
#include <QPushButton>
#include <QStringList>

#include "frontdesk/root_window.h"
#include "frontdesk/tavrin_window.h"
#include "platform/prompter.h"

namespace {

// "ALPHA", "BETA": the titles in the order of the records, each in double quotes.
QString quoted_titles(const QList<KeptRecord>& kept) {
    QStringList titles;
    for (const KeptRecord& record : kept) titles << "\"" + record.title + "\"";
    return titles.join(", ");
}

}  // namespace

QString TavrinWindow::kept_records_text(const QList<KeptRecord>& kept, const std::string& reason,
                                        bool database_gone) {
    // A database that is no longer at its path takes nothing again: no promise.
    return "The analysis records of " + quoted_titles(kept) +
           (database_gone ? " are not stored: " : " are not stored yet: ") + QString::fromStdString(reason) +
           (database_gone ? QString(". They cannot be stored there; they are lost when the program closes.")
                          : QString(". They are kept and stored as soon as the database allows."));
}

QString TavrinWindow::lost_records_text(const QList<KeptRecord>& kept, const std::string& reason) {
    return "The analysis records of " + quoted_titles(kept) +
           " could not be stored: " + QString::fromStdString(reason) +
           ". They are lost when the program closes.";
}

void TavrinWindow::retry_kept_records() { tavrindb_->store_kept(TavrinDb::LockWait::none); }

void TavrinWindow::tell_kept_records() {
    // Never over a running timer: a timer started since the close holds the
    // run buttons, and its own close tells again.
    if (!start_button_->isEnabled() || !impromptu_button_->isEnabled()) return;
    if (tavrindb_->store_kept(TavrinDb::LockWait::none) == 0) return;
    Prompter::instance().information(window1_, "Error",
                                     kept_records_text(tavrindb_->kept_records(), tavrindb_->kept_reason(),
                                                       !tavrindb_->file_change().empty()));
}
