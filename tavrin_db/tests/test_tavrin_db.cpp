// The event store against real SQLite files in temporary folders.
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <iterator>

#include "platform/testing/child_process.h"
#include "platform/testing/required_service.h"
#include "tavrin_db/tavrin_db.h"
#include "tavrin_db/template_copy.h"
#include "tavrin_db/testing/database_lock_holder.h"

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

// A program folder with a template holding the settings table's rows, and a data root.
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

QByteArray contents(const fs::path& file) {
    QFile in(QString::fromStdString(file.string()));
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("(unreadable)");
}

// The failure of constructing a store, or empty when it was constructed.
QString construction_failure() {
    try {
        TavrinDb db;
    } catch (const StoreError& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

// True when nothing of a copy stands in `folder`: no database, no temporary file.
bool no_copy_left(const fs::path& folder) {
    std::error_code ignored;
    if (!fs::is_directory(folder, ignored)) return true;
    for (const auto& entry : fs::directory_iterator(folder)) {
        qWarning("left in the per-user folder: %s", entry.path().c_str());
        return false;
    }
    return true;
}

// Something the test set up as root, undone when it goes: a mount, an
// immutable file, a write seam.
struct Undo {
    std::function<void()> undo;
    ~Undo() {
        if (undo) undo();
    }
};

// Makes `path` immutable (`chattr +i`), which binds root as well; the reason
// when that is impossible here.
QString make_immutable(const fs::path& path, Undo& undo) {
    const CommandResult result = run_command("chattr", {"+i", QString::fromStdString(path.string())});
    if (!result.ok()) return "chattr +i does not work here: " + QString::fromUtf8(result.err);
    undo.undo = [path] { run_command("chattr", {"-i", QString::fromStdString(path.string())}); };
    return {};
}

// The copy's writes, when a test replaces them: the first `write_budget`
// bytes are written, then the disk is full.
std::size_t write_budget = 0;
ssize_t write_until_full(int fd, const void* data, std::size_t size) {
    if (write_budget == 0) {
        errno = ENOSPC;
        return -1;
    }
    const ssize_t written = ::write(fd, data, std::min(size, write_budget));
    if (written > 0) write_budget -= static_cast<std::size_t>(written);
    return written;
}

// Fills the file system of `folder` so that `free_bytes` stay free.
bool fill_leaving(const fs::path& folder, std::size_t free_bytes) {
    QFile filler(QString::fromStdString((folder / "filler").string()));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size()) {
    }
    return filler.resize(filler.size() - static_cast<qint64>(free_bytes));
}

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
    void a_failed_bind_leaves_no_statement_data();
    void a_failed_bind_leaves_no_statement();
    void first_start_on_a_full_disk_data();
    void first_start_on_a_full_disk();
    void unwritable_database_data();
    void unwritable_database();
    void half_made_database_is_not_repaired();
    void unusable_template_data();
    void unusable_template();
    void folders_and_database_are_private_data();
    void folders_and_database_are_private();
    void leftover_copies_are_removed_data();
    void leftover_copies_are_removed();
    void long_data_root_data();
    void long_data_root();
    void writes_wait_for_a_lock_of_another_process_data();
    void writes_wait_for_a_lock_of_another_process();
    void a_lock_held_too_long_is_reported();
    void a_held_database_is_not_called_damaged_data();
    void a_held_database_is_not_called_damaged();
};

// Each case runs a few operations on a store holding events 1 A/5/x, 2 B/10/x,
// 3 C/15/y and checks what `view` of one category returns afterwards.
void TestTavrinDb::operations_data() {
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("expected");

    QTest::newRow("view in id order") << ""
                                      << "x"
                                      << "1 A 5 x, 2 B 10 x";
    QTest::newRow("view of an empty category") << ""
                                               << "nothing"
                                               << "";
    QTest::newRow("add comes last") << "add D 7 x"
                                    << "x"
                                    << "1 A 5 x, 2 B 10 x, 4 D 7 x";
    QTest::newRow("default category") << "add D 7"
                                      << "uncategorized"
                                      << "4 D 7 uncategorized";
    QTest::newRow("largest id given again") << "delete 3; add D 7 x"
                                            << "x"
                                            << "1 A 5 x, 2 B 10 x, 3 D 7 x";
    QTest::newRow("update binds title, time, id") << "update 1 Z 99"
                                                  << "x"
                                                  << "1 Z 99 x, 2 B 10 x";
    QTest::newRow("save binds category, id") << "save x 3"
                                             << "x"
                                             << "1 A 5 x, 2 B 10 x, 3 C 15 x";
    QTest::newRow("save into another name") << "save z 1"
                                            << "z"
                                            << "1 A 5 z";
    QTest::newRow("writes matching nothing") << "update 42 Q 1; delete 42; save q 42"
                                             << "x"
                                             << "1 A 5 x, 2 B 10 x";
    QTest::newRow("delete_category") << "delete_category x"
                                     << "x"
                                     << "";
    QTest::newRow("deleteAll") << "deleteAll"
                               << "y"
                               << "";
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
        if (w[0] == "add")
            w.size() == 4 ? db.add(w[1], w[2].toLongLong(), w[3]) : db.add(w[1], w[2].toLongLong());
        else if (w[0] == "delete")
            db.delete_(w[1].toLongLong());
        else if (w[0] == "update")
            db.update(w[1].toLongLong(), w[2], w[3].toLongLong());
        else if (w[0] == "save")
            db.save(w[1], w[2].toLongLong());
        else if (w[0] == "delete_category")
            db.delete_category(w[1]);
        else if (w[0] == "deleteAll")
            db.deleteAll();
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
    QTest::addColumn<QString>("failure");    // what a failed start says; FOLDER is the per-user folder

    const QString not_copied = "Cannot copy the template database into the folder \"FOLDER\": ";
    QTest::newRow("fresh start copies the template") << "nothing" << true << 11 << "";
    QTest::newRow("later start keeps the data") << "earlier run" << true << 12 << "";
    // The rename onto a folder that holds a file fails for real.
    QTest::newRow("folder at the database path")
        << "folder at database" << false << 0 << not_copied + "Is a directory";
    QTest::newRow("file at the per-user folder path")
        << "file at folder" << false << 0 << not_copied + "Not a directory";
    QTest::newRow("zero-byte file is an empty database") << "zero bytes" << true << 0 << "";
    QTest::newRow("file that is not SQLite") << "not sqlite" << false << 0 << "file is not a database";
    QTest::newRow("missing template")
        << "no template" << false << 0
        << "is missing: the program reads its files from the folder it is started in";
    QTest::newRow("relative LOCALAPPDATA is not used") << "relative root" << true << 11 << "";
}

void TestTavrinDb::constructor() {
    QFETCH(QString, before);
    QFETCH(bool, succeeds);
    QFETCH(int, settings_rows);
    QFETCH(QString, failure);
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
        QFile inside(QString::fromStdString((fixture.database() / "kept").string()));
        QVERIFY(inside.open(QIODevice::WriteOnly));
        inside.write(garbage);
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
    QString said;
    try {
        db = std::make_unique<TavrinDb>();
    } catch (const StoreError& error) {
        said = QString::fromUtf8(error.what());
    }
    QVERIFY2((db != nullptr) == succeeds, qPrintable(said));
    if (!succeeds) {
        failure.replace("FOLDER", QString::fromStdString(folder.string()));
        QVERIFY2(said.contains(failure), qPrintable(said));
        if (before == "folder at database")
            QCOMPARE(contents(fixture.database() / "kept"), garbage);  // the folder is left as it was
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

// The connection that SQLite opened last in this process, caught by an
// automatic extension, which SQLite runs on every connection it opens.
sqlite3* last_connection = nullptr;
int catch_connection(sqlite3* conn, const char**, const sqlite3_api_routines*) {
    last_connection = conn;
    return SQLITE_OK;
}

// How many descriptors of this process are open on `file`.
int descriptors_on(const fs::path& file) {
    int open = 0;
    const fs::path wanted = fs::canonical(file);
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (fs::read_symlink(entry.path(), error) == wanted) ++open;
    }
    return open;
}

// A value that SQLite refuses to bind (a text longer than the connection's
// length limit) fails the store's call, leaves no prepared statement on the
// connection, and the store's connection closes when the store goes.
void TestTavrinDb::a_failed_bind_leaves_no_statement_data() {
    QTest::addColumn<QString>("call");
    QTest::newRow("add") << "add";
    QTest::newRow("view") << "view";
    QTest::newRow("add_analysis") << "add_analysis";
}

void TestTavrinDb::a_failed_bind_leaves_no_statement() {
    QFETCH(QString, call);
    Fixture fixture;
    const auto entry = reinterpret_cast<void (*)()>(&catch_connection);
    QCOMPARE(sqlite3_auto_extension(entry), SQLITE_OK);
    auto db = std::make_unique<TavrinDb>();
    sqlite3_cancel_auto_extension(entry);
    sqlite3* conn = last_connection;
    QVERIFY(conn);
    QCOMPARE(fs::path(sqlite3_db_filename(conn, "main")), fs::canonical(fixture.database()));
    sqlite3_limit(conn, SQLITE_LIMIT_LENGTH, 1000);  // room for the schema
    const QString too_long(2000, QChar(u'x'));
    try {
        if (call == "add") db->add(too_long, 1, "x");
        if (call == "view") db->view(too_long);
        if (call == "add_analysis") db->add_analysis("15/12/2026", too_long, 300, 331, 31);
        QFAIL("the call should have failed");
    } catch (const StoreError& error) {
        QCOMPARE(QString::fromStdString(error.cause()), QString("string or blob too big"));
    }
    QCOMPARE(sqlite3_next_stmt(conn, nullptr), nullptr);
    QCOMPARE(descriptors_on(fixture.database()), 1);
    db.reset();
    QCOMPARE(descriptors_on(fixture.database()), 0);
}

// A first start whose copy cannot be written whole leaves nothing at the
// database's path, and names the folder and the cause; the next start, with
// space again, copies the template and runs.
void TestTavrinDb::first_start_on_a_full_disk_data() {
    QTest::addColumn<QString>("disk");
    QTest::addColumn<int>("written");  // bytes the seam lets through
    QTest::newRow("a real 64 KiB tmpfs, filled") << "tmpfs" << 0;
    QTest::newRow("seam: no byte can be written") << "seam" << 0;
    QTest::newRow("seam: the copy is cut short") << "seam" << 4096;
}

void TestTavrinDb::first_start_on_a_full_disk() {
    QFETCH(QString, disk);
    QFETCH(int, written);
    Fixture fixture;
    const fs::path root(fixture.data.path().toStdString());
    Undo mount;
    Undo seam;
    if (disk == "tmpfs") {
        if (::geteuid() != 0) TAVRIN_SKIP_MISSING("mounting a tmpfs needs root");
        const CommandResult result =
            run_command("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", fixture.data.path()});
        if (!result.ok())
            TAVRIN_SKIP_MISSING("no tmpfs can be mounted here: " + QString::fromUtf8(result.err));
        mount.undo = [&fixture] { run_command("umount", {fixture.data.path()}); };
        QVERIFY(fill_leaving(root, 4096));  // the template needs two pages
    } else {
        write_budget = static_cast<std::size_t>(written);
        tavrin_db::set_copy_write(write_until_full);
        seam.undo = [] { tavrin_db::set_copy_write(nullptr); };
    }

    const QString failure = construction_failure();
    QVERIFY2(failure.contains("\"" + QString::fromStdString(fixture.folder().string()) + "\""),
             qPrintable(failure));
    QVERIFY2(failure.contains("No space left on device"), qPrintable(failure));
    QVERIFY(!fs::exists(fs::symlink_status(fixture.database())));
    QVERIFY(no_copy_left(fixture.folder()));

    if (disk == "tmpfs")
        QVERIFY(QFile::remove(QString::fromStdString((root / "filler").string())));
    else
        tavrin_db::set_copy_write(nullptr);
    TavrinDb db;
    QCOMPARE(db.view_settings().size(), 11);
}

// A database that cannot be written is a start-up failure that names it; the
// file is left exactly as it was. `chattr +i` binds root too, where chmod
// would not.
void TestTavrinDb::unwritable_database_data() {
    QTest::addColumn<QString>("immutable");  // what is made immutable
    QTest::addColumn<bool>("first_start");
    QTest::addColumn<QString>("names");  // "database", or "folder" as well
    QTest::newRow("the database file") << "database" << false << "database";
    QTest::newRow("the per-user folder, database present") << "folder" << false << "folder";
    QTest::newRow("the per-user folder at a first start") << "folder" << true << "folder";
}

void TestTavrinDb::unwritable_database() {
    QFETCH(QString, immutable);
    QFETCH(bool, first_start);
    QFETCH(QString, names);
    Fixture fixture;
    if (first_start)
        fs::create_directories(fixture.folder());
    else
        TavrinDb first;
    const QByteArray before = contents(fixture.database());
    Undo undo;
    const QString refusal =
        make_immutable(immutable == "database" ? fixture.database() : fixture.folder(), undo);
    if (!refusal.isEmpty()) TAVRIN_SKIP_MISSING(refusal);

    const QString failure = construction_failure();
    const QString folder = "\"" + QString::fromStdString(fixture.folder().string()) + "\"";
    QVERIFY2(failure.contains("Operation not permitted"), qPrintable(failure));
    if (first_start) {
        QVERIFY2(failure.contains(folder), qPrintable(failure));
        QVERIFY(!fs::exists(fixture.database()));
        return;
    }
    QVERIFY2(
        failure.contains("\"" + QString::fromStdString(fixture.database().string()) + "\" cannot be written"),
        qPrintable(failure));
    if (names == "folder") QVERIFY2(failure.contains(folder), qPrintable(failure));
    QCOMPARE(contents(fixture.database()), before);
}

// A copy that an older version left half-made is reported with its path and
// what to do, and is not touched.
void TestTavrinDb::half_made_database_is_not_repaired() {
    Fixture fixture;
    const QByteArray full = contents(fs::path(qgetenv("TAVRIN_PROGRAM_DIR").toStdString()) / "tavrindb.db");
    QVERIFY(full.size() > 12288);
    fs::create_directories(fixture.folder());
    const QByteArray half = full.left(12288);
    {
        QFile out(QString::fromStdString(fixture.database().string()));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(half);
    }
    QString failure;
    try {
        TavrinDb db;
        db.view_settings();
    } catch (const StoreError& error) {
        failure = QString::fromUtf8(error.what());
    }
    QVERIFY2(failure.contains("\"" + QString::fromStdString(fixture.database().string()) + "\""),
             qPrintable(failure));
    QCOMPARE(contents(fixture.database()), half);
}

// The settings table of a template with the first `rows` of the settings.
QString template_settings(std::size_t rows) {
    QString sql = "CREATE TABLE settings(id INTEGER PRIMARY KEY,settings TEXT,settings_val TEXT);";
    for (std::size_t at = 0; at < rows; ++at)
        sql += QString("INSERT INTO settings VALUES(%1,'%2','value');").arg(at + 1).arg(kSettingsKeys[at]);
    return sql;
}

// A template that is no usable database, short of the settings by any number
// of rows among them: the failure names the template file and what is wrong
// with it, not the per-user folder, and nothing is left there. A template
// with every row is taken.
void TestTavrinDb::unusable_template_data() {
    QTest::addColumn<QString>("sql");    // run on an empty template; empty: garbage bytes
    QTest::addColumn<QString>("wrong");  // empty: the template is sound
    const std::size_t all = std::size(kSettingsKeys);
    QTest::newRow("one row short") << template_settings(all - 1)
                                   << "it holds 10 settings rows; the program needs 11";
    QTest::newRow("eight rows short")
        << template_settings(all - 8) << "it holds 3 settings rows; the program needs 11";
    QTest::newRow("no rows") << template_settings(0) << "it holds 0 settings rows; the program needs 11";
    QTest::newRow("none short") << template_settings(all) << "";
    QTest::newRow("no settings table") << "CREATE TABLE other(x);"
                                       << "no such table: settings";
    QTest::newRow("not SQLite") << ""
                                << "file is not a database";
}

void TestTavrinDb::unusable_template() {
    QFETCH(QString, sql);
    QFETCH(QString, wrong);
    Fixture fixture(false);
    const fs::path template_file = fs::path(fixture.program.path().toStdString()) / "tavrindb.db";
    if (sql.isEmpty()) {
        QFile file(QString::fromStdString(template_file.string()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, 'g'));
    } else {
        exec(template_file, sql);
    }
    const QString failure = construction_failure();
    if (wrong.isEmpty()) {
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(fs::is_regular_file(fixture.database()));
        return;
    }
    QCOMPARE(failure, "The template database \"" + QString::fromStdString(template_file.string()) +
                          "\" cannot be used: " + wrong);
    QVERIFY(no_copy_left(fixture.folder()));
}

// Whatever the umask, the folders a first start makes (the per-user folder
// and the missing ones above it) are for their owner alone, and so is the
// database; a folder that stood before keeps its mode.
void TestTavrinDb::folders_and_database_are_private_data() {
    QTest::addColumn<int>("mask");
    QTest::newRow("umask 000") << 0;
    QTest::newRow("umask 022") << 022;
    QTest::newRow("umask 277") << 0277;
}

void TestTavrinDb::folders_and_database_are_private() {
    QFETCH(int, mask);
    Fixture fixture;
    const fs::path root = fs::path(fixture.data.path().toStdString());
    fs::permissions(root, fs::perms(0755));
    qputenv("LOCALAPPDATA", QByteArray::fromStdString((root / "made" / "also made").string()));
    const mode_t previous = ::umask(static_cast<mode_t>(mask));
    QString failure = construction_failure();
    ::umask(previous);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    const auto mode = [](const fs::path& path) { return static_cast<int>(fs::status(path).permissions()); };
    QCOMPARE(mode(root), 0755);
    const fs::path made = root / "made";
    for (const fs::path& folder : {made, made / "also made", made / "also made" / "tavrin V2.0.0"})
        QCOMPARE(mode(folder), 0700);
    QCOMPARE(mode(made / "also made" / "tavrin V2.0.0" / "tavrindb.db"), 0600);
}

// What a copy killed part-way left beside the database goes at the next
// start, at a first start and at a later one; other names stay.
void TestTavrinDb::leftover_copies_are_removed_data() {
    QTest::addColumn<bool>("database_present");
    QTest::newRow("first start") << false;
    QTest::newRow("later start") << true;
}

void TestTavrinDb::leftover_copies_are_removed() {
    QFETCH(bool, database_present);
    Fixture fixture;
    if (database_present) TavrinDb first;
    fs::create_directories(fixture.folder());
    const fs::path folder = fixture.folder();
    const auto make = [&folder](const char* name) {
        QFile file(QString::fromStdString((folder / name).string()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("half a copy");
    };
    for (const char* name :
         {"tavrindb.db.part.Ab3xZ9", "tavrindb.db.part.000000", "tavrindb.db.part.abc",
          "tavrindb.db.part.Ab3xZ9.keep", "notes.db.part.Ab3xZ9", "tavrindb.db.part.a-b_c."})
        make(name);
    fs::create_directory(folder / "tavrindb.db.part.folder");
    fs::create_symlink(folder / "notes.db.part.Ab3xZ9", folder / "tavrindb.db.part.linked");

    TavrinDb db;
    QStringList left;
    for (const auto& entry : fs::directory_iterator(folder))
        left << QString::fromStdString(entry.path().filename().string());
    left.sort();
    QCOMPARE(left, (QStringList{"notes.db.part.Ab3xZ9", "tavrindb.db", "tavrindb.db.part.Ab3xZ9.keep",
                                "tavrindb.db.part.a-b_c.", "tavrindb.db.part.abc", "tavrindb.db.part.folder",
                                "tavrindb.db.part.linked"}));
    QCOMPARE(db.view_settings().size(), 11);
}

// A data root whose database path is longer than SQLite opens: the start-up
// names the database and SQLite's reason with the length, never the template,
// which is fine. SQLite's limit here, found by trying: a database path of 504
// bytes opens, one of 505 does not (room is kept for "-journal" within its
// 512 bytes). The staged copy beside the database has a longer name; it no
// longer matters at 504.
void TestTavrinDb::long_data_root_data() {
    QTest::addColumn<int>("root_length");  // bytes of LOCALAPPDATA; 0: a database path of `database_length`
    QTest::addColumn<int>("database_length");
    QTest::addColumn<bool>("opens");
    QTest::newRow("database path of 504 bytes") << 0 << 504 << true;
    QTest::newRow("database path of 505 bytes") << 0 << 505 << false;
    QTest::newRow("LOCALAPPDATA of 1,281 characters") << 1281 << 0 << false;
}

void TestTavrinDb::long_data_root() {
    QFETCH(int, root_length);
    QFETCH(int, database_length);
    QFETCH(bool, opens);
    Fixture fixture;
    const std::string inside = std::string("/") + TavrinDb::folder_name + "/" + TavrinDb::database_name;
    const std::size_t length = root_length > 0 ? static_cast<std::size_t>(root_length)
                                               : static_cast<std::size_t>(database_length) - inside.size();
    // Folders of at most 200 characters below the temporary data root, which
    // has no symbolic link in its path, to the length asked for.
    std::string root = fs::canonical(fixture.data.path().toStdString()).string();
    QVERIFY(root.size() + 2 < length);
    while (root.size() < length)
        root += "/" + std::string(std::min<std::size_t>(200, length - root.size() - 1), 'd');
    QCOMPARE(root.size(), length);
    qputenv("LOCALAPPDATA", QByteArray::fromStdString(root));
    const std::string database = root + inside;
    if (database_length > 0) QCOMPARE(database.size(), static_cast<std::size_t>(database_length));

    const QString failure = construction_failure();
    if (opens) {
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        TavrinDb db;
        db.add("A", 5);
        QCOMPARE(events(db, "uncategorized"), QString("1 A 5 uncategorized"));
        return;
    }
    const QString expected = "Cannot open the database \"" + QString::fromStdString(database) +
                             "\": unable to open database file; its path is " +
                             QString::number(database.size()) +
                             " bytes long, and SQLite opens no database whose path is longer than 504 bytes";
    QCOMPARE(failure, expected);
    // The copy of the template stays, as after any failed open; a
    // later start says the same and copies nothing.
    QVERIFY(fs::is_regular_file(database));
    QCOMPARE(construction_failure(), expected);
    for (const auto& entry : fs::directory_iterator(fs::path(database).parent_path()))
        QCOMPARE(QString::fromStdString(entry.path().filename().string()), QString(TavrinDb::database_name));
}

// Writes meet a write lock that the sqlite3 shell, another process, holds for
// a second: each waits for it and then goes through.
void TestTavrinDb::writes_wait_for_a_lock_of_another_process_data() {
    QTest::addColumn<QString>("write");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::newRow("add") << "add"
                         << "SELECT title, category FROM tavrin"
                         << "A|x;B|uncategorized";
    QTest::newRow("save_all") << "save_all"
                              << "SELECT title, category FROM tavrin"
                              << "A|saved";
    QTest::newRow("add_analysis") << "add_analysis"
                                  << "SELECT date, title, time_used FROM analysis"
                                  << "15/12/2026|A|331";
}

void TestTavrinDb::writes_wait_for_a_lock_of_another_process() {
    QFETCH(QString, write);
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    Fixture fixture;
    TavrinDb db;
    db.add("A", 5, "x");
    DatabaseLockHolder holder;
    QString error;
    QVERIFY2(holder.hold(fixture.database(), 1, &error), qPrintable(error));
    try {
        if (write == "add")
            db.add("B", 3);
        else if (write == "save_all")
            db.save_all("saved", {1});
        else
            db.add_analysis("15/12/2026", "A", 300, 331, 31);
    } catch (const StoreError& failure) {
        QFAIL(failure.what());
    }
    QVERIFY2(holder.let_go(), "the sqlite3 shell did not hold its lock to the end");
    QCOMPARE(query(fixture.database(), sql), expected);
}

// A lock that is not let go is reported, after the wait, as SQLite's own
// failure naming the database; nothing is written.
void TestTavrinDb::a_lock_held_too_long_is_reported() {
    Fixture fixture;
    TavrinDb db;
    DatabaseLockHolder holder;
    QString error;
    QVERIFY2(holder.hold(fixture.database(), 600, &error), qPrintable(error));
    QString failure;
    try {
        db.add("A", 5);
    } catch (const StoreError& raised) {
        failure = QString::fromUtf8(raised.what());
    }
    holder.end();
    QCOMPARE(failure, "database is locked (the database \"" +
                          QString::fromStdString(fixture.database().string()) + "\")");
    QCOMPARE(events(db, "uncategorized"), QString());
}

// A start on a database that another process holds (the sqlite3 shell, in a
// transaction that keeps every connection out, or only writers) fails after
// the lock wait, saying that another program uses the file and not that it is
// damaged; a file that is no database keeps the advice to move it away.
// Either way the file is left as it was.
void TestTavrinDb::a_held_database_is_not_called_damaged_data() {
    QTest::addColumn<QString>("begin");  // the holder's transaction; empty: the file is no database
    QTest::addColumn<QString>("said");   // after "The database \"PATH\" "
    const QString held =
        ". Another program is using the database: close that program and start again. The "
        "file is left as it is.";
    QTest::newRow("held: BEGIN EXCLUSIVE") << "BEGIN EXCLUSIVE"
                                           << "cannot be used: database is locked" + held;
    QTest::newRow("held: BEGIN IMMEDIATE") << "BEGIN IMMEDIATE"
                                           << "cannot be written: database is locked" + held;
    QTest::newRow("damaged: not SQLite")
        << ""
        << QString(
               "cannot be used: file is not a database. Move the file away (or put back a copy that "
               "works) and start again: without it the program starts from the template.");
}

void TestTavrinDb::a_held_database_is_not_called_damaged() {
    QFETCH(QString, begin);
    QFETCH(QString, said);
    Fixture fixture;
    if (begin.isEmpty()) {
        fs::create_directories(fixture.folder());
        QFile file(QString::fromStdString(fixture.database().string()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'g'));
    } else {
        TavrinDb first;
        first.add("A", 5, "x");
    }
    const QByteArray before = contents(fixture.database());
    DatabaseLockHolder holder;
    if (!begin.isEmpty()) {
        QString error;
        QVERIFY2(holder.hold(fixture.database(), 600, &error, begin), qPrintable(error));
    }
    QElapsedTimer taken;
    taken.start();
    const QString failure = construction_failure();
    const qint64 ms = taken.elapsed();
    holder.end();
    QCOMPARE(failure, "The database \"" + QString::fromStdString(fixture.database().string()) + "\" " + said);
    if (!begin.isEmpty()) {
        QVERIFY2(!failure.contains("Move the file away"), qPrintable(failure));
        // SQLite's busy handler sleeps the whole lock wait before it gives up.
        QVERIFY2(ms >= TavrinDb::lock_wait_ms, qPrintable(QString("the start failed after %1 ms").arg(ms)));
    }
    QCOMPARE(contents(fixture.database()), before);
}

QTEST_GUILESS_MAIN(TestTavrinDb)
#include "test_tavrin_db.moc"
