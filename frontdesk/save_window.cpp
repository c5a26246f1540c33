// The Save Schedule window: the name entry and saving the listed events under it.
#include "frontdesk/save_window.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "frontdesk/character_width.h"
#include "frontdesk/entry_limit.h"
#include "frontdesk/labelled_field.h"
#include "frontdesk/tavrin_window.h"
#include "platform/prompter.h"
#include "tavrin_db/tavrin_db.h"

// Only references are kept: the main window and the store must outlive this object.
SaveWindow::SaveWindow(TavrinWindow& main_window, TavrinDb& store)
    : main_window_(main_window), tavrindb_(store) {}

void SaveWindow::show() {
    // Each call makes a new dialog. The QPointer members follow the newest one and become null
    // once it is destroyed.
    save_window_ = main_window_.make_dialog("Save Schedule", 400, 50);
    QDialog* window = save_window_;
    auto* row = new QHBoxLayout(window);
    row->setContentsMargins(10, 10, 0, 10);
    row->setSpacing(0);
    row->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* save_schedule_label = new QLabel("Save as:", window);
    save_schedule_label->setTextFormat(Qt::PlainText);
    // The silver palette colour fills the label's background only because auto-fill is on.
    save_schedule_label->setAutoFillBackground(true);
    QPalette palette = save_schedule_label->palette();
    palette.setColor(QPalette::Window, QColor("#C0C0C0"));
    save_schedule_label->setPalette(palette);
    row->addWidget(save_schedule_label);
    row->addSpacing(20);

    save_schedule_entry_ = new QLineEdit(window);
    QLineEdit* entry = save_schedule_entry_;
    entry->setObjectName("save_schedule_entry");
    entry->setFixedWidth(frontdesk::width_in_characters(entry, 30, 8));
    frontdesk::refuse_control_characters(entry);
    // Every edit trims the entry to at most 25 characters through set_schedule_lenght.
    QObject::connect(entry, &QLineEdit::textChanged, window, [this] { set_schedule_lenght(); });
    QObject::connect(entry, &QLineEdit::returnPressed, window, [this] { validate_save(); });
    row->addWidget(entry);
    row->addSpacing(5);
    // Tied after the entry exists, with both children of the same window, so the entry's
    // accessible name becomes "Save as:".
    frontdesk::label_field(save_schedule_label, entry);

    auto* save_button = new QPushButton("OK", window);
    save_button->setObjectName("save_button");
    // With auto-default off, Return in the entry reaches validate_save only through the entry's
    // own signal.
    save_button->setAutoDefault(false);
    save_button->setFixedWidth(frontdesk::width_in_characters(save_button, 5, 16));
    QObject::connect(save_button, &QPushButton::clicked, window, [this] { validate_save(); });
    row->addWidget(save_button, 0, Qt::AlignTop);
    row->addSpacing(5);

    window->show();
    entry->setFocus();
}

void SaveWindow::set_schedule_lenght() {
    if (save_schedule_entry_) frontdesk::limit_length(save_schedule_entry_, 25);
}

void SaveWindow::validate_save() {
    main_window_.guarded([this] {
        // Nothing happens once the window has been destroyed.
        if (!save_window_) return;
        // Lower-cased, so "Work" and "WORK" name the same schedule.
        const QString name = save_schedule_entry_->text().toLower();
        // Any name of two characters or more, "uncategorized" included: saved
        // under it, the listed events become (or stay) the working list.
        if (name.toUcs4().size() < 2) {
            Prompter::instance().information(save_window_, "Error", "Please enter a name for the schedule");
            if (save_schedule_entry_) save_schedule_entry_->setFocus();
            return;
        }
        QList<qint64> ids;
        // The ids of every row of the main window's list, in list order.
        for (const EventListRow& row : main_window_.event_list_rows()) ids.append(row.db_id);
        // All or nothing: a failure part-way leaves every event where it was.
        tavrindb_.save_all(name, ids);
        Prompter::instance().information(save_window_, "Save", "Schedule Saved");
        // Checked again, since the window may have gone while the information box was open.
        if (save_window_) save_window_->close();
        // The main window then shows the saved schedule under its lower-cased name.
        main_window_.set_selected_category(name);
        main_window_.view_events();
    });
}
