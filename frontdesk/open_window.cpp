// The Open window: the saved schedules, shown in the main window with "OK" or
// deleted with "DELETE".
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "frontdesk/character_width.h"
#include "frontdesk/frontdesk.h"
#include "frontdesk/list_rows.h"
#include "frontdesk/root_window.h"
#include "frontdesk/tavrin_window.h"
#include "platform/focus_row_list.h"
#include "platform/prompter.h"
#include "timerkit/settings_table.h"

namespace {

// The row the operator chose in the list, by a click or by moving to it with
// the keys: the list's current row, which only such a choice sets.
QTreeWidgetItem* chosen_row(const QTreeWidget* category_list) {
    return category_list ? category_list->currentItem() : nullptr;
}

}  // namespace

void TavrinWindow::open_schedule() {
    guarded([this] {
        open_schedule_window = make_dialog("Open", 300, 200);
        auto* column = new QVBoxLayout(open_schedule_window);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);

        category_list = new platform::FocusRowList(open_schedule_window);
        category_list->setObjectName("category_list");
        category_list->setColumnCount(1);
        category_list->setHeaderLabels({"Saved Schedule"});
        category_list->headerItem()->setTextAlignment(0, Qt::AlignCenter);  // only the cells sit left
        category_list->setRootIsDecorated(false);
        category_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        category_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        category_list->header()->setMinimumSectionSize(0);
        category_list->setColumnWidth(0, 150);
        category_list->setFixedHeight(frontdesk::height_of_rows(category_list, 6));
        column->addSpacing(10);
        auto* list_row = new QHBoxLayout;
        list_row->setContentsMargins(10, 0, 10, 0);
        list_row->addWidget(category_list);
        column->addLayout(list_row);
        column->addSpacing(10);
        column->addStretch(1);

        auto* button_frame = new QHBoxLayout;
        button_frame->setContentsMargins(0, 0, 0, 0);
        button_frame->setSpacing(6);
        button_frame->addStretch(1);
        auto button = [this, button_frame](const QString& text, int characters,
                                           void (TavrinWindow::*command)()) {
            auto* widget = new QPushButton(text, open_schedule_window);
            widget->setObjectName(text);
            widget->setAutoDefault(false);
            widget->setFixedWidth(frontdesk::width_in_characters(widget, characters, 16));
            QObject::connect(widget, &QPushButton::clicked, open_schedule_window,
                             [this, command] { (this->*command)(); });
            button_frame->addWidget(widget);
        };
        button("OK", 5, &TavrinWindow::retrieve_selected_category);
        button("DELETE", 8, &TavrinWindow::delete_category);
        button_frame->addStretch(1);
        column->addLayout(button_frame);

        open_schedule_window->show();
        open_schedule_window->setFocus();  // the window itself: no row is focused or chosen
        load_schedule();
    });
}

void TavrinWindow::load_schedule() {
    const QList<QString> db_categories = tavrindb->load_categories();
    for (int i = 0; i < db_categories.size(); ++i) {
        auto* row = new QTreeWidgetItem({db_categories.at(i)});
        frontdesk::shade_row(row, i);
        category_list->addTopLevelItem(row);
    }
}

void TavrinWindow::retrieve_selected_category() {
    guarded([this] {
        if (!open_schedule_window) return;
        if (QTreeWidgetItem* row = chosen_row(category_list)) {
            const QString previous = selected_category;
            selected_category = row->text(0);
            try {
                view_events();
            } catch (...) {
                selected_category = previous;  // the list still shows that schedule
                throw;
            }
        }
        open_schedule_window->close();
    });
}

void TavrinWindow::delete_category() {
    guarded([this] {
        QTreeWidgetItem* row = chosen_row(category_list);
        if (!row || row->text(0).isEmpty()) return;
        const QString name = row->text(0);
        if (!Prompter::instance().ask_yes_no(open_schedule_window, "Delete",
                                             "'Really want to delete Schedule?'"))
            return;
        tavrindb->delete_category(name);
        // The main list follows only when it showed the deleted schedule.
        if (name == selected_category) {
            selected_category = setting::uncategorized;
            view_events();
        }
        Prompter::instance().information(open_schedule_window, "Delete", "Schedule Deleted");
        if (!category_list) return;
        category_list->clear();
        load_schedule();
    });
}
