// The event list: showing, adding, selecting, updating and deleting events,
// and the limits of the two entries.
#include <QLineEdit>
#include <QTreeWidget>
#include <QtNumeric>
#include <algorithm>
#include <optional>
#include <stdexcept>

#include "frontdesk/entry_limit.h"
#include "frontdesk/focus_row_list.h"
#include "frontdesk/frontdesk.h"
#include "frontdesk/list_rows.h"
#include "frontdesk/root_window.h"
#include "frontdesk/tavrin_window.h"
#include "platform/prompter.h"

namespace {

// True for a text of one or more decimal digits, in any script (the
// Arabic-Indic "٣" is one); false for the empty text and for one holding any
// other character, digit forms without a decimal value (superscripts, circled
// digits) included. Any length: a pasted run of digits is cut afterwards.
bool decimal_digits(const QString& text) {
    if (text.isEmpty()) return false;
    const QList<uint> characters = text.toUcs4();
    return std::all_of(characters.cbegin(), characters.cend(), [](uint character) {
        return QChar::category(char32_t(character)) == QChar::Number_DecimalDigit;
    });
}

// The whole number that a text of decimal digits stands for; no value for a
// text that is not one, or whose number does not fit.
std::optional<qint64> decimal_value(const QString& text) {
    if (!decimal_digits(text)) return std::nullopt;
    qint64 value = 0;
    for (const uint character : text.toUcs4())
        if (qMulOverflow(value, qint64(10), &value) ||
            qAddOverflow(value, qint64(QChar::digitValue(char32_t(character))), &value))
            return std::nullopt;
    return value;
}

// The minutes of the minutes entry, which its key test keeps to decimal digits.
qint64 entered_minutes(const QLineEdit* time_entry) {
    const std::optional<qint64> minutes = decimal_value(time_entry->text());
    if (!minutes) throw std::runtime_error("The minutes must be a whole number");
    return *minutes;
}

// A row of the event list: it keeps the row's four values and gives its texts
// and its look from them, so that a row costs one small object and no call
// per cell. Every cell is centred; the rows tagged "even" (even positions) are
// drawn on silver, and the tag "odd" has no look of its own.
class EventListItem final : public QTreeWidgetItem {
  public:
    EventListItem(qsizetype sn, const EventRow& record)
        : sn_(sn), db_id_(record.id), title_(record.title), time_(record.time) {}

    QVariant data(int column, int role) const override {
        if (column >= 0 && column < 4) switch (role) {
                case Qt::DisplayRole:
                case Qt::EditRole:
                    return column == 2 ? title_
                                       : QString::number(column == 0   ? sn_
                                                         : column == 1 ? db_id_
                                                                       : time_);
                case Qt::TextAlignmentRole:
                    return int(Qt::AlignCenter);
                case Qt::BackgroundRole:
                    if (sn_ % 2 == 0) return silver();
                    break;
                default:
                    break;
            }
        return QTreeWidgetItem::data(column, role);
    }

  private:
    static const QVariant& silver() {
        static const QVariant brush = frontdesk::silver();
        return brush;
    }

    qint64 sn_;
    qint64 db_id_;
    QString title_;
    qint64 time_;
};

}  // namespace

void TavrinWindow::view_events() {
    // The store is read first: a failed read leaves the list and the entries as they were.
    QList<EventRow> records = tavrindb_->view(selected_category_);
    event_list_->clear();
    title_entry_->clear();
    time_entry_->clear();
    events_from_db_ = std::move(records);

    QList<QTreeWidgetItem*> items;
    items.reserve(events_from_db_.size());
    for (qsizetype i = 0; i < events_from_db_.size(); ++i)
        items.append(new EventListItem(i, events_from_db_.at(i)));
    event_list_->addTopLevelItems(items);

    // The selection stays only while its event is listed, with its new place and values.
    if (selected_row_) {
        const auto listed =
            std::find_if(events_from_db_.cbegin(), events_from_db_.cend(),
                         [this](const EventRow& record) { return record.id == selected_row_->db_id; });
        if (listed == events_from_db_.cend())
            drop_selection();
        else
            selected_row_ =
                EventListRow{listed - events_from_db_.cbegin(), listed->id, listed->title, listed->time};
    }
    show_selected_row();
    title_entry_->setFocus();
}

void TavrinWindow::add_event() {
    guarded([this] {
        const QString title = title_entry_->text();
        if (title.isEmpty() || time_entry_->text().isEmpty()) {
            Prompter::instance().information(window1_, "Fill Entries",
                                             "Please enter an event title and time");
            title_entry_->setFocus();
            return;
        }
        tavrindb_->add(title.toUpper(), entered_minutes(time_entry_), selected_category_);
        title_entry_->clear();
        time_entry_->clear();
        view_events();
        title_entry_->setFocus();
    });
}

bool TavrinWindow::get_selected_row() {
    const QTreeWidgetItem* current = event_list_->currentItem();
    if (!current) {
        selected_row_.reset();  // a release that finds no current row leaves db_id_ as it was
        show_selected_row();
        return false;
    }
    selected_row_ = row_values(current);
    db_id_ = selected_row_->db_id;
    show_selected_row();
    return true;
}

void TavrinWindow::load_entries(int y) {
    if (!event_list_->itemAt(1, y) || !is_event_selected()) return;
    title_entry_->clear();
    frontdesk::show_stored_text(title_entry_, selected_row_->event_title);
    time_entry_->clear();
    time_entry_->insert(QString::number(selected_row_->time));
    title_entry_->setFocus();
}

void TavrinWindow::update_event() {
    guarded([this] {
        if (!is_event_selected()) {
            Prompter::instance().information(window1_, "Select", "Please select an event to update");
            return;
        }
        if (title_entry_->text().isEmpty() || time_entry_->text().isEmpty()) return;
        tavrindb_->update(db_id_, title_entry_->text().toUpper(), entered_minutes(time_entry_));
        view_events();
        Prompter::instance().information(window1_, "Update", "Event Updated");
    });
}

void TavrinWindow::delete_event() {
    guarded([this] {
        if (!is_event_selected()) {
            Prompter::instance().information(window1_, "Select", "Please select an event to delete");
            return;
        }
        if (!Prompter::instance().ask_yes_no(window1_, "Delete", "Really want to delete the event?")) return;
        tavrindb_->delete_(db_id_);
        drop_selection();
        view_events();
    });
}

bool TavrinWindow::is_event_selected() const { return selected_row_.has_value(); }

bool TavrinWindow::event_list_has_content() const { return event_list_->topLevelItemCount() > 0; }

void TavrinWindow::drop_selection() {
    selected_row_.reset();
    db_id_ = 0;
    show_selected_row();
}

void TavrinWindow::show_selected_row() {
    frontdesk::show_chosen_row(event_list_, selected_row_ ? std::optional(selected_row_->sn) : std::nullopt);
}

EventListRow TavrinWindow::row_values(const QTreeWidgetItem* item) {
    return {item->text(0).toLongLong(), item->text(1).toLongLong(), item->text(2),
            item->text(3).toLongLong()};
}

QList<EventListRow> TavrinWindow::event_list_rows() const {
    QList<EventListRow> rows;
    rows.reserve(event_list_->topLevelItemCount());
    for (int i = 0; i < event_list_->topLevelItemCount(); ++i)
        rows.append(row_values(event_list_->topLevelItem(i)));
    return rows;
}

void TavrinWindow::set_title_lenght() { frontdesk::limit_length(title_entry_, 16); }

void TavrinWindow::set_time_lenght() { frontdesk::limit_length(time_entry_, 3); }

bool TavrinWindow::time_validate(const QString& inp) { return inp.isEmpty() || decimal_digits(inp); }
