// The main window's commands while a timer runs and another process holds the
// database's lock: each fails at once with an "Error" box that names the lock,
// changes nothing, and the timer runs on; the store waits for a short lock
// again once the timer has closed. And the boxes of kept records when the
// file at the database's path is no longer the database.
#include <sqlite3.h>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <functional>

#include "frontdesk/testing/main_window_fixture.h"
#include "frontdesk/tests/running_timer.h"
#include "tavrin_db/testing/database_lock_holder.h"

namespace fs = std::filesystem;

namespace {

using Command = std::function<void(MainWindowFixture&)>;

void alpha_beta(TavrinDb& db) {
    db.add("ALPHA", 5);
    db.add("BETA", 5);
    db.add("GALA", 3, "evening");
    db.add_analysis("01/12/2026", "GALA", 180, 200, 20);
}

QPushButton* main_button(MainWindowFixture& f, const QString& name) {
    return f.root->findChild<QPushButton*>(name);
}

// The main list's first row chosen, with its values in the entries.
void choose_first_row(MainWindowFixture& f) {
    f.w().event_list()->setCurrentItem(f.w().event_list()->topLevelItem(0));
    f.w().get_selected_row();
    f.w().title_entry()->setText("RENAMED");
    f.w().time_entry()->setText("9");
}

// How many analysis records the database file `file` holds, read through
// a connection of its own.
int analysis_rows(const fs::path& file) {
    sqlite3* conn = nullptr;
    sqlite3_stmt* statement = nullptr;
    int rows = -1;
    if (sqlite3_open_v2(file.c_str(), &conn, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(conn, "SELECT count(*) FROM analysis", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        rows = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(conn);
    return rows;
}

// What the store holds, read through the store once the lock has gone.
QString held(TavrinDb& db) {
    QStringList out;
    for (const QString& category : db.load_categories())
        for (const EventRow& row : db.view(category))
            out << QString("%1:%2:%3:%4").arg(row.id).arg(row.title).arg(row.time).arg(row.category);
    for (const QString& date : db.load_dates())
        for (const AnalysisRow& row : db.view_analysis(date)) out << row.date + ":" + row.title;
    for (const SettingsRow& row : db.view_settings()) out << row.settings + "=" + row.settings_val;
    return out.join(' ');
}

}  // namespace

Q_DECLARE_METATYPE(Command)

class StoreDuringRunTest : public QObject {
    Q_OBJECT
  private slots:
    void commands_fail_at_once_during_a_run_data();
    void commands_fail_at_once_during_a_run();
    void kept_records_on_a_database_no_longer_there_data();
    void kept_records_on_a_database_no_longer_there();
};

void StoreDuringRunTest::commands_fail_at_once_during_a_run_data() {
    QTest::addColumn<Command>("command");
    QTest::addColumn<QStringList>("boxes");
    const QStringList error{"Error"};
    QTest::newRow("Add Event") << Command([](MainWindowFixture& f) {
        f.w().title_entry()->setText("GAMMA");
        f.w().time_entry()->setText("7");
        main_button(f, "Add Event")->click();
        // What the operator typed stays, to try again.
        QCOMPARE(f.w().title_entry()->text(), QString("GAMMA"));
        QCOMPARE(f.w().time_entry()->text(), QString("7"));
    }) << error;
    QTest::newRow("Update Event") << Command([](MainWindowFixture& f) {
        choose_first_row(f);
        main_button(f, "Update Event")->click();
        QCOMPARE(f.w().event_list()->topLevelItem(0)->text(2), QString("ALPHA"));
    }) << error;
    QTest::newRow("Delete Event") << Command([](MainWindowFixture& f) {
        choose_first_row(f);
        f.prompter.answer({true});
        main_button(f, "Delete Event")->click();
        QCOMPARE(f.w().event_list()->topLevelItemCount(), 2);
    }) << QStringList{"Delete", "Error"};
    QTest::newRow("Save Schedule") << Command([](MainWindowFixture& f) {
        f.root->findChild<QAction*>("Save Schedule")->trigger();
        f.w().save_dialog().save_schedule_entry()->setText("morning");
        QTest::keyClick(f.w().save_dialog().save_schedule_entry(), Qt::Key_Return);
        QCOMPARE(f.w().selected_category(), QString("uncategorized"));
    }) << error;
    QTest::newRow("Open Schedule") << Command([](MainWindowFixture& f) {
        f.root->findChild<QAction*>("Open Schedule")->trigger();
    }) << error;
    QTest::newRow("Analysis") << Command([](MainWindowFixture& f) {
        f.root->findChild<QAction*>("Analysis")->trigger();
    }) << error;
    QTest::newRow("a Settings choice") << Command([](MainWindowFixture& f) {
        f.w().tavrin_settings();
        QComboBox* box = f.w().settings_dialog().mode_option_list();
        const int position = box->findText("Count Up");
        box->setCurrentIndex(position);
        emit box->activated(position);
        // Not stored, so not chosen: the list and the setting are as stored.
        QCOMPARE(f.w().settings().selected_mode, QString("Count Down"));
        QCOMPARE(box->currentText(), QString("Count Down"));
    }) << error;
    QTest::newRow("a font choice, the font set being one the system lacks")
        << Command([](MainWindowFixture& f) {
               f.w().set_setting(&MainSettings::selected_font, "No Such Family");
               f.w().tavrin_settings();
               QComboBox* box = f.w().settings_dialog().font_options_box();
               QCOMPARE(box->currentIndex(), -1);
               QVERIFY(box->count() > 0);
               box->setCurrentIndex(0);
               emit box->activated(0);
               // The font set is none of the list's: the list shows none, as it did.
               QCOMPARE(f.w().settings().selected_font, QString("No Such Family"));
               QCOMPARE(box->currentIndex(), -1);
           })
        << error;
    QTest::newRow("Restore Defaults") << Command([](MainWindowFixture& f) {
        f.w().set_setting(&MainSettings::selected_mode, "Count Up");
        f.w().tavrin_settings();
        f.w().settings_dialog().settings_window()->findChild<QPushButton*>("Restore Defaults")->click();
        QCOMPARE(f.w().settings().selected_mode, QString("Count Up"));
    }) << error;
}

void StoreDuringRunTest::commands_fail_at_once_during_a_run() {
    QFETCH(Command, command);
    QFETCH(QStringList, boxes);
    MainWindowFixture f(alpha_beta);
    const QString before = held(*f.db);
    TimerScreenOne* timer = run_from_the_first(f.w());
    QVERIFY(timer);
    QCOMPARE(f.db->lock_wait(), TavrinDb::LockWait::none);
    seconds(*timer, 3);
    DatabaseLockHolder holder;
    QString error;
    QVERIFY2(holder.hold(f.db->database_path(), 600, &error), qPrintable(error));
    command(f);
    holder.end();
    QCOMPARE(f.prompter.titles(), boxes);
    const QString& text = f.prompter.records.last().text;
    QVERIFY2(text.startsWith("database is locked (the database \"") &&
                 text.endsWith("\"): another program holds the database's lock, and while a timer runs no "
                               "command waits for it. Nothing was changed; try again once the other program "
                               "lets the database go."),
             qPrintable(text));
    QCOMPARE(held(*f.db), before);
    QCOMPARE(running_timer(), timer);

    // Closed, the timer gives the store its lock wait back.
    timer->timer_destroy();
    QCOMPARE(f.db->lock_wait(), TavrinDb::LockWait::normal);
    finish_deletes();
}

// The database file removed, moved away or emptied in place while a timer
// runs: the records are kept, and the boxes say what became of the file,
// when the records are stored (removed or moved: only if the file the
// program opened is moved back to its path, a copy put there taking none;
// emptied: only if a database is written into that same file again) and,
// with records still kept at the close, that they are lost; one record is
// "the analysis record", two "the analysis records".
void StoreDuringRunTest::kept_records_on_a_database_no_longer_there_data() {
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("emptied");  // emptied in place, else removed or moved away
    QTest::addColumn<QString>("back");  // what comes to the path once the box is shown
    QTest::newRow("one record, the file removed") << 1 << false << "nothing";
    QTest::newRow("two records, the file moved away and back") << 2 << false << "the file";
    QTest::newRow("one record, the file moved away and a copy put back") << 1 << false << "a copy";
    QTest::newRow("two records, the file moved away and a copy put back") << 2 << false << "a copy";
    QTest::newRow("one record, the file emptied in place") << 1 << true << "nothing";
    QTest::newRow("two records, the file emptied and a database written into it")
        << 2 << true << "a database";
}

void StoreDuringRunTest::kept_records_on_a_database_no_longer_there() {
    QFETCH(int, records);
    QFETCH(bool, emptied);
    QFETCH(QString, back);
    MainWindowFixture f(alpha_beta);
    const fs::path database = f.db->database_path();
    const fs::path away = database.string() + ".away";
    const QString path = QString::fromStdString(database.string());
    TimerScreenOne* timer = run_from_the_first(f.w());
    QVERIFY(timer);
    seconds(*timer, 20);
    if (emptied) {
        fs::copy_file(database, away);  // the database as it was, for one to write back
        fs::resize_file(database, 0);
    } else if (back == "nothing") {
        fs::remove(database);
    } else {
        fs::rename(database, away);
    }
    if (records == 2) {
        timer->get_next_button()->click();
        seconds(*timer, 30);
    }
    QTest::keyClick(timer->get_timer_one(), Qt::Key_Escape);
    QTRY_COMPARE(f.prompter.records.size(), 1);
    const QString named = records == 1 ? "record of \"ALPHA\"" : "records of \"ALPHA\", \"BETA\"";
    const QString is = records == 1 ? " is" : " are";
    const QString they = records == 1 ? "It is" : "They are";
    const QString gone = "the database \"" + path + "\" is no longer the file the program opened: ";
    const QString change = emptied ? "it was emptied (0 bytes)" : "it was removed or moved away";
    const QString stored_when =
        emptied
            ? " kept, and stored only if a database is written into that same file again (the program "
              "makes no tables in it, and a copy of the file as it was may take none); "
            : " kept, and stored only if the file the program opened is moved back to its path (a copy put "
              "there takes none); ";
    QCOMPARE(f.prompter.records[0].text, "The analysis " + named + is + " not stored: " + gone + change +
                                             ". " + they + stored_when + they.toLower() +
                                             " lost when the program closes.");
    f.prompter.clear();

    QString still = gone + change;
    if (back == "nothing" && emptied) {
        // The file stays empty: the retries store nothing, and write nothing into it.
        int retries = 0;
        QObject::connect(f.w().kept_retry(), &QTimer::timeout, f.w().kept_retry(), [&retries] { ++retries; });
        QTRY_VERIFY_WITH_TIMEOUT(retries >= 2, 30000);
        QCOMPARE(f.db->kept_count(), records);
    } else if (back == "a database") {
        // A database with a change of its own since (another program's), written
        // into the same file: SQLite reads it anew, and the retry stores the records there.
        MainWindowFixture::run_sql(away, "INSERT INTO tavrin(title, time) VALUES ('LATER', 1)");
        QFile target(path);
        QFile source(QString::fromStdString(away.string()));
        QVERIFY(source.open(QIODevice::ReadOnly) && target.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(target.write(source.readAll()) > 0);
        target.close();
        QTRY_COMPARE_WITH_TIMEOUT(f.db->kept_count(), 0, 30000);
        QCOMPARE(f.db->view_analysis(QDate::currentDate().toString("dd/MM/yyyy")).size(), 2);
    } else if (back == "the file") {
        fs::rename(away, database);
        QTRY_COMPARE_WITH_TIMEOUT(f.db->kept_count(), 0, 30000);  // the retry of every second
        QCOMPARE(f.db->view_analysis(QDate::currentDate().toString("dd/MM/yyyy")).size(), 2);
    } else if (back == "a copy") {
        fs::copy_file(away, database);
        int retries = 0;
        QObject::connect(f.w().kept_retry(), &QTimer::timeout, f.w().kept_retry(), [&retries] { ++retries; });
        QTRY_VERIFY_WITH_TIMEOUT(retries >= 2, 30000);
        QCOMPARE(f.db->kept_count(), records);
        still = gone + "another file stands at its path";
    }
    f.prompter.answer({false, true});  // not saving the working list, then closing
    f.w().destroy_window1();
    if (back == "the file" || back == "a database") {
        QCOMPARE(f.prompter.titles(), (QStringList{"Save", "Close"}));
    } else {
        QCOMPARE(f.prompter.titles(), (QStringList{"Save", "Close", "Error"}));
        QCOMPARE(f.prompter.records[2].text, "The analysis " + named + " could not be stored: " + still +
                                                 ". " + they + " lost when the program closes.");
    }
    finish_deletes();
    f.root = nullptr;  // deleted with the program's windows
    if (back == "a copy") {
        f.window.reset();
        f.db.reset();
        // The copy took none of them, nor did the file the program opened.
        for (const fs::path& file : {database, away}) QCOMPARE(analysis_rows(file), 1);  // GALA's only
    } else if (emptied && back == "nothing") {
        f.window.reset();
        f.db.reset();
        // Not even the last try wrote into the emptied file.
        QCOMPARE(fs::file_size(database), std::uintmax_t(0));
    }
}

QTEST_MAIN(StoreDuringRunTest)
#include "test_store_during_run.moc"
