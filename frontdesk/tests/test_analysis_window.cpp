// The Analysis window: the date list, the rows and totals of a date, the
// fixed columns, closing with Escape, and what it makes of odd stored values.
#include <sqlite3.h>

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QTreeWidget>
#include <QtTest>

#include "frontdesk/testing/main_window_fixture.h"
#include "frontdesk/tests/mouse_wheel.h"

namespace {

// One analysis record to store; the three counts are seconds, shown as minutes and seconds (300
// becomes "05:00").
struct Record {
    QString title;
    qint64 given;
    qint64 used;
    qint64 extra;
};

// Runs SQL on the store's database file over a connection of its own.
void run_sql(const TavrinDb& db, const char* sql) {
    sqlite3* conn = nullptr;
    QCOMPARE(sqlite3_open(db.database_path().c_str(), &conn), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(conn, sql, nullptr, nullptr, &error);
    const QString message = QString::fromUtf8(error ? error : "");
    // The message is copied into a QString before sqlite3_free releases the buffer that holds it.
    sqlite3_free(error);
    sqlite3_close(conn);
    QVERIFY2(rc == SQLITE_OK, qPrintable(message));
}

// Tools > "Analysis", as the operator chooses it.
QDialog* open_analysis(MainWindowFixture& f) {
    f.root->findChild<QAction*>("Analysis")->trigger();
    // The analysis object hands out the dialog it currently holds, which is null once the dialog
    // has closed and been deleted.
    return f.w().analysis_dialog().analysis_window();
}

// The operator picks `date` from the date list.
void choose(TavrinWindow& w, const QString& date) {
    const int index = w.analysis_dialog().analysis_date_list()->findText(date);
    QVERIFY2(index >= 0, qPrintable(date));
    // setCurrentIndex alone does not emit activated, the signal a choice by the operator sends.
    // The test emits it itself so that the window reacts as it would to a click.
    w.analysis_dialog().analysis_date_list()->setCurrentIndex(index);
    emit w.analysis_dialog().analysis_date_list()->activated(index);
}

// Each row of the table as "title|given|used|extra|tag".
QStringList shown(const QTreeWidget* table) {
    QStringList rows;
    for (int i = 0; i < table->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = table->topLevelItem(i);
        QStringList fields;
        for (int column = 0; column < 4; ++column) fields << item->text(column);
        // The tag comes from column 0's user data and alternates "even" and "odd" down every row,
        // including TOTAL.
        fields << item->data(0, Qt::UserRole).toString();
        rows << fields.join('|');
    }
    return rows;
}

QStringList items(const QComboBox* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->itemText(i);
    return texts;
}

}  // namespace

class TestAnalysisWindow : public QObject {
    Q_OBJECT

  private slots:
    void dates_are_listed_after_none_in_reverse_store_order();
    void rows_and_total_of_a_date_data();
    void rows_and_total_of_a_date();
    void none_and_the_same_date_again_change_nothing();
    void the_wheel_over_the_closed_list_chooses_nothing();
    void odd_stored_values_count_as_whole_numbers();
    void window_frame_and_fixed_columns();
    void escape_closes_from_anywhere_data();
    void escape_closes_from_anywhere();
    void store_failures_end_in_an_error_box();
};

void TestAnalysisWindow::dates_are_listed_after_none_in_reverse_store_order() {
    MainWindowFixture f([](TavrinDb& db) {
        for (const char* date : {"01/02/2024", "15/01/2024", "01/02/2024", "03/03/2023"})
            db.add_analysis(date, "TALK", 60, 60, 0);
    });
    QDialog* dialog = open_analysis(f);
    QVERIFY(dialog && dialog->isVisible());
    // "None" comes first, followed by the store's dates in reverse order; "01/02/2024" was stored
    // twice but is listed once.
    const QStringList expected{"None", "03/03/2023", "15/01/2024", "01/02/2024"};
    QCOMPARE(items(f.w().analysis_dialog().analysis_date_list()), expected);
    QCOMPARE(f.w().analysis_dialog().analysis_date_options(), expected);
    QStringList from_store = f.db->load_dates();
    std::reverse(from_store.begin(), from_store.end());
    QCOMPARE(expected.mid(1), from_store);
    QCOMPARE(f.w().analysis_dialog().analysis_date_list()->currentText(), QString("None"));
    QCOMPARE(f.w().analysis_dialog().analysis_list()->topLevelItemCount(), 0);
    QVERIFY(f.prompter.records.isEmpty());

    // No records at all: only "None", and choosing it shows nothing.
    dialog->close();
    f.db->delete_analysis("01/02/2024");
    f.db->delete_analysis("15/01/2024");
    f.db->delete_analysis("03/03/2023");
    open_analysis(f);
    QCOMPARE(items(f.w().analysis_dialog().analysis_date_list()), QStringList{"None"});
    choose(f.w(), "None");
    QCOMPARE(f.w().analysis_dialog().analysis_list()->topLevelItemCount(), 0);
}

void TestAnalysisWindow::rows_and_total_of_a_date_data() {
    QTest::addColumn<QList<Record>>("records");
    QTest::addColumn<QStringList>("rows");
    // 300 s is 05:00 and 330 s is 05:30. The TOTAL row, being the second row, is tagged "odd".
    QTest::newRow("one record") << QList<Record>{{"WELCOME", 300, 330, 30}}
                                << QStringList{"WELCOME|05:00|05:30|00:30|even",
                                               "TOTAL|05:00|05:30|00:30|odd"};
    // The totals add the seconds: 60+0 = 60 gives 01:00, 61+59 = 120 gives 02:00, and 1+0 = 1
    // gives 00:01.
    QTest::newRow("two records") << QList<Record>{{"WELCOME", 60, 61, 1}, {"SERMON", 0, 59, 0}}
                                 << QStringList{"WELCOME|01:00|01:01|00:01|even",
                                                "SERMON|00:00|00:59|00:00|odd",
                                                "TOTAL|01:00|02:00|00:01|even"};
    // 3000+2400+600 = 6000 s is shown as "100:00": minutes are not carried into hours.
    QTest::newRow("a total of 100 minutes")
        << QList<Record>{{"A", 3000, 2970, 0}, {"B", 2400, 2400, 0}, {"C", 600, 630, 30}}
        << QStringList{"A|50:00|49:30|00:00|even", "B|40:00|40:00|00:00|odd", "C|10:00|10:30|00:30|even",
                       "TOTAL|100:00|100:00|00:30|odd"};
    // Negative seconds are split by floor division: -30 is -1 minute plus 30 s, giving "-1:30",
    // and -61 gives "-2:59". The total is 6000-30 = 5970 s, giving "99:30".
    QTest::newRow("negative values") << QList<Record>{{"SHORT", -30, -61, -600}, {"LONG", 6000, 6000, 0}}
                                     << QStringList{"SHORT|-1:30|-2:59|-10:00|even",
                                                    "LONG|100:00|100:00|00:00|odd",
                                                    "TOTAL|99:30|98:59|-10:00|even"};
}

void TestAnalysisWindow::rows_and_total_of_a_date() {
    QFETCH(QList<Record>, records);
    QFETCH(QStringList, rows);
    MainWindowFixture f([&](TavrinDb& db) {
        // A record on another date must not show up among the chosen date's rows.
        db.add_analysis("09/09/2024", "OTHER DAY", 999, 999, 999);
        for (const Record& r : records) db.add_analysis("10/09/2024", r.title, r.given, r.used, r.extra);
    });
    open_analysis(f);
    choose(f.w(), "10/09/2024");
    const QTreeWidget* table = f.w().analysis_dialog().analysis_list();
    QCOMPARE(shown(table), rows);
    const QColor silver("#C0C0C0");
    for (int i = 0; i < table->topLevelItemCount(); ++i)
        for (int column = 0; column < 4; ++column) {
            const QBrush background = table->topLevelItem(i)->background(column);
            // Rows 0, 2, … are painted silver in all four columns, while the rows between them
            // have no brush, matching their "even" and "odd" tags.
            if (i % 2 == 0)
                QCOMPARE(background.color(), silver);
            else
                QCOMPARE(background.style(), Qt::NoBrush);
        }
    QVERIFY(f.prompter.records.isEmpty());
}

void TestAnalysisWindow::none_and_the_same_date_again_change_nothing() {
    MainWindowFixture f([](TavrinDb& db) {
        db.add_analysis("01/01/2024", "OPENING", 120, 150, 30);
        db.add_analysis("02/01/2024", "CLOSING", 60, 30, 0);
    });
    open_analysis(f);
    const QStringList first{"OPENING|02:00|02:30|00:30|even", "TOTAL|02:00|02:30|00:30|odd"};
    choose(f.w(), "01/01/2024");
    QCOMPARE(shown(f.w().analysis_dialog().analysis_list()), first);
    // Choosing "None" leaves the rows of the last date on screen.
    choose(f.w(), "None");
    QCOMPARE(shown(f.w().analysis_dialog().analysis_list()), first);
    choose(f.w(), "01/01/2024");
    QCOMPARE(shown(f.w().analysis_dialog().analysis_list()), first);
    choose(f.w(), "02/01/2024");
    QCOMPARE(shown(f.w().analysis_dialog().analysis_list()),
             (QStringList{"CLOSING|01:00|00:30|00:00|even", "TOTAL|01:00|00:30|00:00|odd"}));

    // A date whose records went away meanwhile: the table is cleared, no total.
    f.db->delete_analysis("01/01/2024");
    // Choosing a date that now has no records clears the table, and no TOTAL row is added.
    choose(f.w(), "01/01/2024");
    QCOMPARE(f.w().analysis_dialog().analysis_list()->topLevelItemCount(), 0);
    QVERIFY(f.prompter.records.isEmpty());
}

// A date is chosen from the opened list only: the wheel turned either way over
// the closed list leaves "None" or the date shown, and the table as it is.
void TestAnalysisWindow::the_wheel_over_the_closed_list_chooses_nothing() {
    MainWindowFixture f([](TavrinDb& db) {
        db.add_analysis("01/01/2024", "OPENING", 120, 150, 30);
        db.add_analysis("02/01/2024", "CLOSING", 60, 30, 0);
    });
    open_analysis(f);
    QComboBox* list = f.w().analysis_dialog().analysis_date_list();
    const QTreeWidget* table = f.w().analysis_dialog().analysis_list();
    // Wheel events of either sign are sent over the closed list, both while "None" is shown and
    // after a date is chosen.
    for (const int notches : {-1, 1, -3}) turn_wheel(list, notches);
    QCOMPARE(list->currentText(), QString("None"));
    QCOMPARE(table->topLevelItemCount(), 0);
    choose(f.w(), "01/01/2024");
    const QStringList rows = shown(table);
    for (const int notches : {-1, 1, 3}) turn_wheel(list, notches);
    QCOMPARE(list->currentText(), QString("01/01/2024"));
    QCOMPARE(shown(table), rows);
    // The wheel must not have opened the popup either.
    QVERIFY(!list->view()->isVisible());
    QVERIFY(f.prompter.records.isEmpty());
}

void TestAnalysisWindow::odd_stored_values_count_as_whole_numbers() {
    // Rows written past the store: NULLs, texts, a fraction, and values whose
    // sums leave the 64-bit range; the totals stop at its ends.
    MainWindowFixture f([](TavrinDb& db) {
        // NULLs and texts count as 0 and '90' as 90 s (01:30). The fraction 125.9 drops to 125 s
        // (02:05), and -0.5 drops to 0.
        run_sql(db,
                "INSERT INTO analysis VALUES(NULL,'05/05/2024','NULLS',NULL,NULL,NULL);"
                "INSERT INTO analysis VALUES(NULL,'05/05/2024','TEXTS','abc','',' ');"
                "INSERT INTO analysis VALUES(NULL,'05/05/2024','NUMBERS','90',125.9,-0.5);"
                "INSERT INTO analysis VALUES(NULL,'06/05/2024','HUGE',9223372036854775807,1e300,"
                "-9223372036854775808);"
                "INSERT INTO analysis VALUES(NULL,'06/05/2024','HUGE',9223372036854775807,1e300,"
                "-9223372036854775808);");
    });
    open_analysis(f);
    choose(f.w(), "05/05/2024");
    QCOMPARE(shown(f.w().analysis_dialog().analysis_list()),
             (QStringList{"NULLS|00:00|00:00|00:00|even", "TEXTS|00:00|00:00|00:00|odd",
                          "NUMBERS|01:30|02:05|00:00|even", "TOTAL|01:30|02:05|00:00|odd"}));
    choose(f.w(), "06/05/2024");
    // The largest 64-bit value, 9223372036854775807 s, is 153722867280912930 minutes and 7 s.
    // 1e300 is shown as that same largest value.
    const QString most = "153722867280912930:07";
    // The smallest value, -9223372036854775808, split by floor division gives -153722867280912931
    // minutes plus 52 s.
    const QString least = "-153722867280912931:52";
    QCOMPARE(shown(f.w().analysis_dialog().analysis_list()),
             (QStringList{"HUGE|" + most + "|" + most + "|" + least + "|even",
                          "HUGE|" + most + "|" + most + "|" + least + "|odd",
                          "TOTAL|" + most + "|" + most + "|" + least + "|even"}));
    QVERIFY(f.prompter.records.isEmpty());
}

void TestAnalysisWindow::window_frame_and_fixed_columns() {
    MainWindowFixture f([](TavrinDb& db) { db.add_analysis("01/01/2024", "OPENING", 120, 150, 30); });
    f.w().set_screen_size(1920, 1080);
    QDialog* dialog = open_analysis(f);
    QCOMPARE(dialog->windowTitle(), QString("Analysis"));
    QCOMPARE(dialog->parentWidget(), static_cast<QWidget*>(f.root));
    QVERIFY(dialog->windowFlags().testFlag(Qt::Tool));
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
    // (1920-420)/2 = 750 and (1080-300)/2 = 390.
    QCOMPARE(dialog->pos(), QPoint(750, 390));
    QCOMPARE(dialog->size(), QSize(420, 300));
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    dialog->close();
    f.w().set_screen_size(1365, 767);
    // On 1365x767 the halves round down: 472.5 gives 472 and 233.5 gives 233.
    QCOMPARE(open_analysis(f)->pos(), QPoint(472, 233));

    QTreeWidget* table = f.w().analysis_dialog().analysis_list();
    choose(f.w(), "01/01/2024");
    QCOMPARE(table->headerItem()->text(0), QString("Title"));
    QCOMPARE(table->headerItem()->text(3), QString("Extra Time"));
    // The title is left-aligned; the time columns are centred.
    QCOMPARE(table->topLevelItem(0)->textAlignment(0) & Qt::AlignHorizontal_Mask, int(Qt::AlignLeft));
    QCOMPARE(table->topLevelItem(0)->textAlignment(1) & Qt::AlignHorizontal_Mask, int(Qt::AlignHCenter));
    // Dragging the border between two headings moves nothing.
    QHeaderView* header = table->header();
    const QList<int> widths{150, 80, 80, 80};
    // The borders lie at 150 (after Title) and 230 (150+80). Each one is pressed, dragged 60
    // pixels to the right and released.
    for (int border : {150, 230}) {
        const QPoint at(border, header->height() / 2);
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseMove(header->viewport(), at + QPoint(60, 0));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, at + QPoint(60, 0));
    }
    for (int column = 0; column < 4; ++column) QCOMPARE(table->columnWidth(column), widths.at(column));
}

void TestAnalysisWindow::escape_closes_from_anywhere_data() {
    QTest::addColumn<QString>("focus");
    QTest::newRow("window") << "analysis_window";
    QTest::newRow("date list") << "analysis_date_list";
    QTest::newRow("table") << "analysis_list";
}

void TestAnalysisWindow::escape_closes_from_anywhere() {
    QFETCH(QString, focus);
    MainWindowFixture f([](TavrinDb& db) { db.add_analysis("01/01/2024", "OPENING", 120, 150, 30); });
    QPointer<QDialog> dialog = open_analysis(f);
    choose(f.w(), "01/01/2024");
    // The "window" row aims at the dialog itself, found by its object name; the other rows aim at
    // a child widget.
    QWidget* target = dialog->objectName() == focus ? dialog.data() : dialog->findChild<QWidget*>(focus);
    QVERIFY(target);
    QTest::keyClick(target, Qt::Key_Escape);
    // Deferred deletes are flushed so that the dialog is really gone, after which the analysis
    // object no longer hands out its window or table.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dialog.isNull());
    QVERIFY(!f.w().analysis_dialog().analysis_window());
    QVERIFY(!f.w().analysis_dialog().analysis_list());
}

void TestAnalysisWindow::store_failures_end_in_an_error_box() {
    MainWindowFixture f([](TavrinDb& db) { db.add_analysis("01/01/2024", "OPENING", 120, 150, 30); });
    open_analysis(f);
    // Dropping the table over a separate connection makes the window's next read of the store fail
    // for real.
    run_sql(*f.db, "DROP TABLE analysis;");
    choose(f.w(), "01/01/2024");
    QCOMPARE(f.prompter.titles(), QStringList{"Error"});
    // The one box carries SQLite's own message, and the window stays open afterwards.
    QVERIFY(f.prompter.records.first().text.contains("no such table: analysis"));
    QVERIFY(f.w().analysis_dialog().analysis_window()->isVisible());
    f.w().analysis_dialog().analysis_window()->close();

    f.prompter.clear();
    // On reopening, the date list itself fails to load: an error box is shown, yet the window
    // still opens with only "None" in its list.
    QDialog* dialog = open_analysis(f);
    QCOMPARE(f.prompter.titles(), QStringList{"Error"});
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(items(f.w().analysis_dialog().analysis_date_list()), QStringList{"None"});
}

QTEST_MAIN(TestAnalysisWindow)
#include "test_analysis_window.moc"
