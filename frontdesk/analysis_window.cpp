// The Analysis window: its date list and the records of the chosen date with
// their totals, read from the store; it writes and deletes nothing.
#include "frontdesk/analysis_window.h"

#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QtNumeric>
#include <algorithm>
#include <limits>

#include "frontdesk/drop_down_list.h"
#include "frontdesk/frontdesk.h"
#include "frontdesk/labelled_field.h"
#include "frontdesk/list_rows.h"
#include "frontdesk/root_window.h"
#include "frontdesk/tavrin_window.h"
#include "tavrin_db/tavrin_db.h"
#include "timerkit/clock_text.h"
#include "timerkit/settings_table.h"

namespace {

// Column widths of the table: title, time given, time used, extra time.
constexpr int column_widths[] = {150, 80, 80, 80};
constexpr int table_rows = 10;

// A sum of seconds that stops at the ends of the range instead of wrapping.
qint64 add_seconds(qint64 total, qint64 seconds) {
    qint64 sum = 0;
    if (qAddOverflow(total, seconds, &sum))
        return seconds > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

// Appends the row at `position` to the table, its title left and its times centred.
void append_row(QTreeWidget* table, const QStringList& values, qsizetype position) {
    auto* item = new QTreeWidgetItem(table, values);
    for (int column = 0; column < table->columnCount(); ++column)
        item->setTextAlignment(column, column == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    frontdesk::shade_row(item, position);
}

QTreeWidget* make_table(QWidget* parent) {
    auto* table = new QTreeWidget(parent);
    table->setObjectName("analysis_list");
    table->setColumnCount(4);
    table->setHeaderLabels({"Title", "Time Given", "Time Used", "Extra Time"});
    table->setRootIsDecorated(false);
    table->setUniformRowHeights(true);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The column borders cannot be dragged: the widths stay as set.
    QHeaderView* header = table->header();
    header->setMinimumSectionSize(0);
    TavrinWindow::column_adjustment(header);
    header->setDefaultAlignment(Qt::AlignCenter);
    int width = 0;
    for (int column = 0; column < 4; ++column) {
        table->setColumnWidth(column, column_widths[column]);
        width += column_widths[column];
    }
    table->setFixedSize(width + 2 * table->frameWidth(), frontdesk::height_of_rows(table, table_rows));
    return table;
}

}  // namespace

AnalysisWindow::AnalysisWindow(TavrinWindow& main_window, TavrinDb& store)
    : main_window_(main_window), tavrindb_(store) {}

void AnalysisWindow::tavrin_analysis() {
    main_window_.guarded([this] {
        analysis_window_ = main_window_.make_dialog("Analysis", 420, 300);
        analysis_window_->setObjectName("analysis_window");
        auto* grid = new QGridLayout(analysis_window_);
        grid->setContentsMargins(5, 0, 0, 0);  // the table's 5 px on the left
        grid->setSpacing(0);

        auto* select_label = new QLabel("Select Date:", analysis_window_);
        select_label->setTextFormat(Qt::PlainText);
        select_label->setContentsMargins(5, 10, 5, 10);
        grid->addWidget(select_label, 0, 1);

        analysis_date_list_ = new frontdesk::DropDownList(analysis_window_);
        analysis_date_list_->setObjectName("analysis_date_list");
        analysis_date_list_->setEditable(false);
        analysis_date_list_->setMinimumContentsLength(20);
        analysis_date_list_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        grid->addWidget(analysis_date_list_, 0, 2);
        frontdesk::label_field(select_label, analysis_date_list_);
        grid->setRowMinimumHeight(0, analysis_date_list_->sizeHint().height() + 20);

        analysis_list_ = make_table(analysis_window_);
        grid->addWidget(analysis_list_, 2, 0, 6, 4, Qt::AlignLeft | Qt::AlignTop);
        // The grid keeps to the top left; what is left over stays empty.
        grid->setRowStretch(8, 1);
        grid->setColumnStretch(4, 1);

        analysis_window_->show();
        analysis_window_->activateWindow();
        analysis_window_->setFocus();

        // Chosen from the list (again) by the operator; setting the first entry
        // below raises nothing.
        QObject::connect(analysis_date_list_, &QComboBox::activated, analysis_window_,
                         [this] { main_window_.guarded([this] { process_analysis(); }); });
        analysis_date_options_ = QStringList{setting::none};
        analysis_date_list_->addItem(setting::none);
        QList<QString> dates = tavrindb_.load_dates();
        std::reverse(dates.begin(), dates.end());
        analysis_date_options_ += dates;
        analysis_date_list_->addItems(dates);
        analysis_date_list_->setCurrentIndex(0);
    });
}

void AnalysisWindow::process_analysis() {
    if (!analysis_list_ || !analysis_date_list_) return;
    const QString date = analysis_date_list_->currentText();
    if (date == setting::none) return;

    qint64 total_given = 0;
    qint64 total_used = 0;
    qint64 total_extra = 0;
    analysis_list_->clear();
    const QList<AnalysisRow> records = tavrindb_.view_analysis(date);
    for (qsizetype i = 0; i < records.size(); ++i) {
        const AnalysisRow& record = records.at(i);
        append_row(analysis_list_,
                   {record.title, clock_text(record.time_given), clock_text(record.time_used),
                    clock_text(record.extra_time)},
                   i);
        total_given = add_seconds(total_given, record.time_given);
        total_used = add_seconds(total_used, record.time_used);
        total_extra = add_seconds(total_extra, record.extra_time);
    }
    // A date without records leaves the table empty, without a total.
    if (records.isEmpty()) return;
    append_row(analysis_list_,
               {"TOTAL", clock_text(total_given), clock_text(total_used), clock_text(total_extra)},
               records.size());
}

void TavrinWindow::tavrin_analysis() { analysis_dialog_->tavrin_analysis(); }
