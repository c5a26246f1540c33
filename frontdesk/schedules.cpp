// Clearing the list, closing the program, and the Save Schedule window.
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "frontdesk/character_width.h"
#include "frontdesk/frontdesk.h"
#include "frontdesk/root_window.h"
#include "frontdesk/tavrin_window.h"
#include "platform/entry_limit.h"
#include "platform/program_windows.h"
#include "platform/prompter.h"

namespace {

// The working list has rows that no schedule holds yet.
bool unsaved_working_list(const TavrinWindow& window) {
    return window.event_list_has_content() && window.selected_category == "uncategorized";
}

}  // namespace

void TavrinWindow::clear_entries() {
    if (unsaved_working_list(*this)) {
        if (Prompter::instance().ask_yes_no(window1, "Save", "Save current Schedule?"))
            save_schedule_window();
        else
            Prompter::instance().information(window1, "Save or Delete",
                                             "Save or delete the current \n schedule to create a new one");
        return;
    }
    event_list->clear();
    title_entry->clear();
    time_entry->clear();
    selected_category = "uncategorized";
    drop_selection();
    title_entry->setFocus();
}

void TavrinWindow::destroy_window1() {
    if (unsaved_working_list(*this) &&
        Prompter::instance().ask_yes_no(window1, "Save", "Save current Schedule?")) {
        save_schedule_window();
        return;
    }
    // Every window of the program goes with the root window, a running
    // timer's included, without running the timers' own close operation.
    if (Prompter::instance().ask_yes_no(window1, "Close", "Really want to close the program?"))
        platform::destroy_program_windows(window1);
}

void TavrinWindow::save_schedule_window() {
    if (!event_list_has_content()) {
        Prompter::instance().information(window1, "Error", "Event List is Empty.");
        return;
    }
    save_window = make_dialog("Save Schedule", 400, 50);
    auto* row = new QHBoxLayout(save_window);
    row->setContentsMargins(10, 10, 0, 10);
    row->setSpacing(0);
    row->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* save_schedule_label = new QLabel("Save as:", save_window);
    save_schedule_label->setTextFormat(Qt::PlainText);
    save_schedule_label->setAutoFillBackground(true);
    QPalette palette = save_schedule_label->palette();
    palette.setColor(QPalette::Window, QColor("#C0C0C0"));
    save_schedule_label->setPalette(palette);
    row->addWidget(save_schedule_label);
    row->addSpacing(20);

    save_schedule_entry = new QLineEdit(save_window);
    save_schedule_entry->setObjectName("save_schedule_entry");
    save_schedule_entry->setFixedWidth(frontdesk::width_in_characters(save_schedule_entry, 30, 8));
    platform::refuse_control_characters(save_schedule_entry);
    QObject::connect(save_schedule_entry, &QLineEdit::textChanged, save_window,
                     [this] { set_schedule_lenght(); });
    QObject::connect(save_schedule_entry, &QLineEdit::returnPressed, save_window,
                     [this] { validate_save(); });
    row->addWidget(save_schedule_entry);
    row->addSpacing(5);

    auto* save_button = new QPushButton("OK", save_window);
    save_button->setObjectName("save_button");
    save_button->setAutoDefault(false);
    save_button->setFixedWidth(frontdesk::width_in_characters(save_button, 5, 16));
    QObject::connect(save_button, &QPushButton::clicked, save_window, [this] { validate_save(); });
    row->addWidget(save_button, 0, Qt::AlignTop);
    row->addSpacing(5);

    save_window->show();
    save_schedule_entry->setFocus();
}

void TavrinWindow::set_schedule_lenght() {
    if (save_schedule_entry) platform::limit_length(save_schedule_entry, 25);
}

void TavrinWindow::validate_save() {
    guarded([this] {
        if (!save_window) return;
        const QString name = save_schedule_entry->text().toLower();
        // "uncategorized" is the working list itself: saving under it would
        // report a saved schedule while the list stays unsaved.
        if (name.toUcs4().size() < 2 || name == "uncategorized") {
            Prompter::instance().information(save_window, "Error", "Please enter a name for the schedule");
            if (save_schedule_entry) save_schedule_entry->setFocus();
            return;
        }
        QList<qint64> ids;
        for (const EventListRow& row : event_list_rows()) ids.append(row.db_id);
        // All or nothing: a failure part-way leaves every event where it was.
        frontdesk::tavrindb->save_all(name, ids);
        Prompter::instance().information(save_window, "Save", "Schedule Saved");
        if (save_window) save_window->close();
        selected_category = name;
        view_events();
    });
}
