// The event list: showing, adding, selecting, updating and deleting events,
// and the entry limits.
#include <QLineEdit>
#include <QTreeWidget>

#include "frontdesk/frontdesk.h"
#include "frontdesk/root_window.h"
#include "frontdesk/tavrin_window.h"
#include "platform/prompter.h"

void TavrinWindow::view_events() {
    const QList<EventRow> rows = frontdesk::tavrindb->view(selected_category);
    event_list->clear();
    title_entry->clear();
    time_entry->clear();
    events_from_db = rows;
    const QBrush silver(QColor("#C0C0C0"));
    for (int i = 0; i < events_from_db.size(); ++i) {
        const EventRow& record = events_from_db.at(i);
        auto* item = new QTreeWidgetItem(
            {QString::number(i), QString::number(record.id), record.title, QString::number(record.time)});
        for (int column = 0; column < 4; ++column) {
            item->setTextAlignment(column, Qt::AlignCenter);
            if (i % 2 == 0) item->setBackground(column, silver);
        }
        event_list->addTopLevelItem(item);
    }
    title_entry->setFocus();
}

void TavrinWindow::add_event() {
    guarded([this] {
        const QString title = title_entry->text();
        const QString minutes = time_entry->text();
        if (title.isEmpty() || minutes.isEmpty()) {
            Prompter::instance().information(window1, "Fill Entries", "Please enter an event title and time");
            title_entry->setFocus();
            return;
        }
        frontdesk::tavrindb->add(title.toUpper(), minutes.toLongLong(), selected_category);
        title_entry->clear();
        time_entry->clear();
        view_events();
        title_entry->setFocus();
    });
}

void TavrinWindow::get_selected_row() {}
void TavrinWindow::load_entries(int) {}
void TavrinWindow::update_event() {}
void TavrinWindow::delete_event() {}
bool TavrinWindow::is_event_selected() const { return selected_row.has_value(); }
bool TavrinWindow::event_list_has_content() const { return event_list->topLevelItemCount() > 0; }
bool TavrinWindow::check_entry_empty() const { return !time_entry->text().isEmpty() || !title_entry->text().isEmpty(); }
void TavrinWindow::set_title_lenght() {}
void TavrinWindow::set_time_lenght() {}
bool TavrinWindow::time_validate(const QString&) { return true; }
