// The Open window: the saved schedules, opening one in the main window and
// deleting one.
#include "frontdesk/open_window.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "frontdesk/character_width.h"
#include "frontdesk/focus_row_list.h"
#include "frontdesk/frontdesk.h"
#include "frontdesk/list_rows.h"
#include "frontdesk/root_window.h"
#include "frontdesk/tavrin_window.h"
#include "platform/prompter.h"
#include "tavrin_db/tavrin_db.h"
#include "timerkit/settings_table.h"

namespace {

// The row the operator chose in the list, by a click or by moving to it with
// the keys: the list's current row, which only such a choice sets.
QTreeWidgetItem* chosen_row(const QTreeWidget* category_list) {
    // A null list, as when the window has been deleted and the QPointer is cleared, gives no row.
    return category_list ? category_list->currentItem() : nullptr;
}

}  // namespace

// Only references are kept, so the main window and the store must outlive this object.
OpenWindow::OpenWindow(TavrinWindow& main_window, TavrinDb& store)
    : main_window_(main_window), tavrindb_(store) {}

void OpenWindow::show() {
    main_window_.guarded([this] {
        // Each call makes a new dialog and list. The QPointer members then refer to the newest
        // ones, and become null when those are destroyed.
        open_schedule_window_ = main_window_.make_dialog("Open", 300, 200);
        auto* column = new QVBoxLayout(open_schedule_window_);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);

        category_list_ = new frontdesk::FocusRowList(open_schedule_window_);
        category_list_->setObjectName("category_list");
        category_list_->setColumnCount(1);
        category_list_->setHeaderLabels({"Saved Schedule"});
        // No label stands beside the list: its heading names it.
        category_list_->setAccessibleName(category_list_->headerItem()->text(0));
        category_list_->headerItem()->setTextAlignment(0, Qt::AlignCenter);  // only the cells sit left
        category_list_->setRootIsDecorated(false);
        category_list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        category_list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        category_list_->header()->setMinimumSectionSize(0);
        category_list_->setColumnWidth(0, 150);
        // The list is exactly six rows high with both scroll bars hidden. It is measured while the
        // list is still empty, so the probe row stands at row 0.
        category_list_->setFixedHeight(frontdesk::height_of_rows(category_list_, 6));
        column->addSpacing(10);
        auto* list_row = new QHBoxLayout;
        list_row->setContentsMargins(10, 0, 10, 0);
        list_row->addWidget(category_list_);
        column->addLayout(list_row);
        column->addSpacing(10);
        column->addStretch(1);

        auto* button_frame = new QHBoxLayout;
        button_frame->setContentsMargins(0, 0, 0, 0);
        button_frame->setSpacing(6);
        button_frame->addStretch(1);
        // Each button's object name is its text. Auto-default is off, so Return does not click it.
        // Its width fits the given number of characters. Its click is tied to the dialog, so the
        // connection goes when the dialog does, and it calls the given member of this object.
        auto button = [this, button_frame](const QString& text, int characters,
                                           void (OpenWindow::*command)()) {
            auto* widget = new QPushButton(text, open_schedule_window_);
            widget->setObjectName(text);
            widget->setAutoDefault(false);
            widget->setFixedWidth(frontdesk::width_in_characters(widget, characters, 16));
            QObject::connect(widget, &QPushButton::clicked, open_schedule_window_,
                             [this, command] { (this->*command)(); });
            button_frame->addWidget(widget);
        };
        button("OK", 5, &OpenWindow::retrieve_selected_category);
        button("DELETE", 8, &OpenWindow::delete_category);
        button_frame->addStretch(1);
        column->addLayout(button_frame);

        open_schedule_window_->show();
        open_schedule_window_->setFocus();  // the window itself: no row is focused or chosen
        load_schedule();
    });
}

// The rows are appended without clearing the list, so a reload must clear it first, as
// delete_category does. Each row is shaded by its index: the first schedule (0) is silver, the
// second is plain.
void OpenWindow::load_schedule() {
    const QList<QString> db_categories = tavrindb_.load_categories();
    for (int i = 0; i < db_categories.size(); ++i) {
        auto* row = new QTreeWidgetItem({db_categories.at(i)});
        frontdesk::shade_row(row, i);
        category_list_->addTopLevelItem(row);
    }
}

// With no row chosen, "OK" only closes the window.
void OpenWindow::retrieve_selected_category() {
    main_window_.guarded([this] {
        if (!open_schedule_window_) return;
        if (QTreeWidgetItem* row = chosen_row(category_list_)) {
            // If view_events throws, the previous schedule is put back and the error passes on.
            // The throw skips the close, so the window stays open.
            const QString previous = main_window_.selected_category();
            main_window_.set_selected_category(row->text(0));
            try {
                main_window_.view_events();
            } catch (...) {
                main_window_.set_selected_category(previous);  // the list still shows that schedule
                throw;
            }
        }
        open_schedule_window_->close();
    });
}

void OpenWindow::delete_category() {
    main_window_.guarded([this] {
        QTreeWidgetItem* row = chosen_row(category_list_);
        // A row with an empty name is ignored.
        if (!row || row->text(0).isEmpty()) return;
        const QString name = row->text(0);
        if (!Prompter::instance().ask_yes_no(open_schedule_window_, "Delete",
                                             "'Really want to delete Schedule?'"))
            return;
        // The events are deleted before any list changes. If the main window showed that schedule,
        // it falls back to the uncategorized list and is refreshed.
        tavrindb_.delete_category(name);
        // The main list follows only when it showed the deleted schedule.
        if (name == main_window_.selected_category()) {
            main_window_.set_selected_category(setting::uncategorized);
            main_window_.view_events();
        }
        Prompter::instance().information(open_schedule_window_, "Delete", "Schedule Deleted");
        // The list can be gone by the time the information box returns. Its QPointer is then null,
        // and the reload is skipped.
        if (!category_list_) return;
        // Cleared and reloaded, so the shading starts again from position 0 over the remaining
        // schedules.
        category_list_->clear();
        load_schedule();
    });
}

// The main window's Open command builds and shows its OpenWindow anew each time.
void TavrinWindow::open_schedule() { open_dialog_->show(); }
