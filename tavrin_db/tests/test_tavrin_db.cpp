// The event store against real SQLite files in temporary folders.
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>

#include "tavrin_db/tavrin_db.h"

namespace fs = std::filesystem;

namespace {

const char* const kSettingsKeys[] = {"selected_theme", "timer_foreground", "selected_font", "selected_labels",
                                     "selected_mode",  "time_up_text",     "flash_time_up", "enable_sound",
                                     "sound_begins",   "extend_screen",    "time_up_sign"};

void exec(const fs::path& db, const QString& sql) {
    sqlite3* conn = nullptr;
    QCOMPARE(sqlite3_open(db.string().c_str(), &conn), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(conn, sql.toUtf8().constData(), nullptr, nullptr, &error);
    const QString message = error ? QString::fromUtf8(error) : QString();
    sqlite3_free(error);
    sqlite3_close(conn);
    QVERIFY2(rc == SQLITE_OK, qPrintable(message));
}

QString query(const fs::path& db, const QString& sql) {
    sqlite3* conn = nullptr;
    sqlite3_open(db.string().c_str(), &conn);
    sqlite3_stmt* stmt = nullptr;
    QStringList out;
    if (sqlite3_prepare_v2(conn, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)));
            out << row.join('|');
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(conn);
    return out.join(';');
}

// A program folder with a template holding the eleven settings rows, and a data root.
struct Fixture {
    QTemporaryDir program;
    QTemporaryDir data;
    QString previous_cwd = QDir::currentPath();

    explicit Fixture(bool with_template = true) {
        if (with_template) {
            QString sql = "CREATE TABLE settings(id INTEGER PRIMARY KEY,settings TEXT,settings_val TEXT);";
            for (const char* key : kSettingsKeys)
                sql += QString("INSERT INTO settings VALUES(NULL,'%1','value of %1');").arg(key);
            exec(fs::path(program.path().toStdString()) / "tavrindb.db", sql);
        }
        QDir::setCurrent(program.path());
        qputenv("LOCALAPPDATA", data.path().toUtf8());
    }
    ~Fixture() { QDir::setCurrent(previous_cwd); }

    fs::path folder() const { return fs::path(data.path().toStdString()) / "tavrin V2.0.0"; }
    fs::path database() const { return folder() / "tavrindb.db"; }
};

QString events(TavrinDb& db, const QString& category) {
    QStringList out;
    for (const EventRow& row : db.view(category))
        out << QString("%1 %2 %3 %4").arg(row.id).arg(row.title).arg(row.time).arg(row.category);
    return out.join(", ");
}

}  // namespace

class TestTavrinDb : public QObject {
    Q_OBJECT

private slots:
    void operations_data();
    void operations();
    void settings_and_analysis();
    void constructor_data();
    void constructor();
    void template_mode_does_not_make_a_read_only_database();
    void failures_carry_sqlite_message();
};

// Each case runs a few operations on a store holding events 1 A/5/x, 2 B/10/x,
// 3 C/15/y and checks what `view` of one category returns afterwards.
void TestTavrinDb::operations_data() {
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("expected");

    QTest::newRow("view in id order") << "" << "x" << "1 A 5 x, 2 B 10 x";
    QTest::newRow("view of an empty category") << "" << "nothing" << "";
    QTest::newRow("add comes last") << "add D 7 x" << "x" << "1 A 5 x, 2 B 10 x, 4 D 7 x";
    QTest::newRow("default category") << "add D 7" << "uncategorized" << "4 D 7 uncategorized";
    QTest::newRow("largest id given again") << "delete 3; add D 7 x" << "x" << "1 A 5 x, 2 B 10 x, 3 D 7 x";
    QTest::newRow("update binds title, time, id") << "update 1 Z 99" << "x" << "1 Z 99 x, 2 B 10 x";
    QTest::newRow("save binds category, id") << "save x 3" << "x" << "1 A 5 x, 2 B 10 x, 3 C 15 x";
    QTest::newRow("save into another name") << "save z 1" << "z" << "1 A 5 z";
    QTest::newRow("writes matching nothing") << "update 42 Q 1; delete 42; save q 42" << "x" << "1 A 5 x, 2 B 10 x";
    QTest::newRow("delete_category") << "delete_category x" << "x" << "";
    QTest::newRow("deleteAll") << "deleteAll" << "y" << "";
}

void TestTavrinDb::operations() {
    QFETCH(QString, steps);
    QFETCH(QString, category);
    QFETCH(QString, expected);
    Fixture fixture;
    TavrinDb db;
    db.add("A", 5, "x");
    db.add("B", 10, "x");
    db.add("C", 15, "y");
    for (const QString& step : steps.split(';', Qt::SkipEmptyParts)) {
        const QStringList w = step.trimmed().split(' ');
        if (w[0] == "add") w.size() == 4 ? db.add(w[1], w[2].toLongLong(), w[3]) : db.add(w[1], w[2].toLongLong());
        else if (w[0] == "delete") db.delete_(w[1].toLongLong());
        else if (w[0] == "update") db.update(w[1].toLongLong(), w[2], w[3].toLongLong());
        else if (w[0] == "save") db.save(w[1], w[2].toLongLong());
        else if (w[0] == "delete_category") db.delete_category(w[1]);
        else if (w[0] == "deleteAll") db.deleteAll();
    }
    QCOMPARE(events(db, category), expected);
}

void TestTavrinDb::settings_and_analysis() {
    Fixture fixture;
    TavrinDb db;
    // A minutes text with leading zeros reads back as a number (integer affinity).
    exec(fixture.database(), "INSERT INTO tavrin VALUES(NULL,'T','007','uncategorized')");
    QCOMPARE(db.view("uncategorized").at(0).time, 7);
    QCOMPARE(query(fixture.database(), "SELECT typeof(time) FROM tavrin"), QString("integer"));
    db.add("T2", 3, "b schedule");
    db.add("T3", 3, "A schedule");
    QCOMPARE(db.load_categories(), (QList<QString>{"A schedule", "b schedule", "uncategorized"}));
    QCOMPARE(db.search("T2", 7).size(), 2);

    db.update_settings("selected_mode", "Count Up");  // value bound first, key second
    db.update_settings("no such key", "x");
    const QList<SettingsRow> settings = db.view_settings();
    QCOMPARE(settings.size(), 11);
    QCOMPARE(settings.at(4).settings, QString("selected_mode"));
    QCOMPARE(settings.at(4).settings_val, QString("Count Up"));
    QCOMPARE(settings.at(3).settings_val, QString("value of selected_labels"));
    db.add_settings("extra", "1");
    QCOMPARE(db.view_settings().size(), 12);

    db.add_analysis("01/02/2026", "A", 300, 310, 10);
    db.add_analysis("02/02/2026", "B", 60, 50, 0);
    db.add_analysis("01/02/2026", "C", 120, 200, 80);
    QCOMPARE(db.load_dates(), (QList<QString>{"01/02/2026", "02/02/2026"}));
    const QList<AnalysisRow> rows = db.view_analysis("01/02/2026");
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(1).title, QString("C"));
    QCOMPARE(rows.at(1).time_given, 120);
    QCOMPARE(rows.at(1).time_used, 200);
    QCOMPARE(rows.at(1).extra_time, 80);
    db.delete_analysis("01/02/2026");
    QCOMPARE(db.load_dates(), (QList<QString>{"02/02/2026"}));
}

// What stands at the database or folder path before a start, and the outcome.
void TestTavrinDb::constructor_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<int>("settings_rows");  // after a successful start

    QTest::newRow("fresh start copies the template") << "nothing" << true << 11;
    QTest::newRow("later start keeps the data") << "earlier run" << true << 12;
    QTest::newRow("folder at the database path") << "folder at database" << false << 0;
    QTest::newRow("file at the per-user folder path") << "file at folder" << false << 0;
    QTest::newRow("zero-byte file is an empty database") << "zero bytes" << true << 0;
    QTest::newRow("file that is not SQLite") << "not sqlite" << false << 0;
    QTest::newRow("missing template") << "no template" << false << 0;
    QTest::newRow("relative LOCALAPPDATA is not used") << "relative root" << true << 11;
}

void TestTavrinDb::constructor() {
    QFETCH(QString, before);
    QFETCH(bool, succeeds);
    QFETCH(int, settings_rows);
    Fixture fixture(before != "no template");
    const fs::path folder = fixture.folder();
    const QByteArray garbage(4096, 'g');
    if (before == "earlier run") {
        {
            TavrinDb first;
            first.add_settings("marker", "kept");
        }
    } else if (before == "folder at database") {
        fs::create_directories(fixture.database());
    } else if (before == "file at folder") {
        QFile file(QString::fromStdString(folder.string()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    } else if (before == "zero bytes" || before == "not sqlite") {
        fs::create_directories(folder);
        QFile file(QString::fromStdString(fixture.database().string()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (before == "not sqlite") file.write(garbage);
    } else if (before == "relative root") {
        // Falls back to XDG_DATA_HOME.
        qputenv("LOCALAPPDATA", "relative/path");
        qputenv("XDG_DATA_HOME", fixture.data.path().toUtf8());
    }

    std::unique_ptr<TavrinDb> db;
    QString failure;
    try {
        db = std::make_unique<TavrinDb>();
    } catch (const StoreError& error) {
        failure = QString::fromUtf8(error.what());
    }
    QCOMPARE(db != nullptr, succeeds);
    if (!succeeds) {
        QVERIFY(!failure.isEmpty());
        if (before == "file at folder" || before == "not sqlite") {
            const fs::path kept = before == "file at folder" ? folder : fixture.database();
            QFile file(QString::fromStdString(kept.string()));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), garbage);  // left exactly as it was
        }
        if (before == "no template") {
            QVERIFY(fs::is_directory(folder));
            QVERIFY(!fs::exists(fixture.database()));
        }
        // No half-made copy is left behind.
        std::error_code ignored;
        if (fs::is_directory(folder, ignored))
            for (const auto& entry : fs::directory_iterator(folder))
                QVERIFY2(entry.path().filename().string().find(".part") == std::string::npos,
                         entry.path().string().c_str());
        return;
    }
    QCOMPARE(db->database_path(), fixture.database());
    QCOMPARE(db->view_settings().size(), settings_rows);
    QCOMPARE(query(fixture.database(), "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"),
             QString("analysis;settings;tavrin"));
    qunsetenv("XDG_DATA_HOME");
}

void TestTavrinDb::template_mode_does_not_make_a_read_only_database() {
    Fixture fixture;
    QFile::setPermissions("tavrindb.db", QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    TavrinDb db;
    const auto perms = fs::status(fixture.database()).permissions();
    QVERIFY((perms & fs::perms::owner_write) != fs::perms::none);
    QVERIFY((perms & fs::perms::owner_read) != fs::perms::none);
}

void TestTavrinDb::failures_carry_sqlite_message() {
    Fixture fixture;
    TavrinDb db;
    db.add("A", 1, "x");
    exec(fixture.database(),
         "CREATE TRIGGER fail_save BEFORE UPDATE OF category ON tavrin BEGIN SELECT RAISE(ABORT, 'disk I/O "
         "error'); END;");
    try {
        db.save("y", 1);
        QFAIL("save should have failed");
    } catch (const StoreError& error) {
        QVERIFY(QString(error.what()).contains("disk I/O error"));
    }
    QCOMPARE(events(db, "x"), QString("1 A 1 x"));
}

QTEST_GUILESS_MAIN(TestTavrinDb)
#include "test_tavrin_db.moc"
