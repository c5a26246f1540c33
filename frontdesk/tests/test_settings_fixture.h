// A main window with the Settings window's outside world replaced: a fixed
// font family list, a scripted colour chooser and a sound player that records.
// The store logs every settings update in order (table `updates`), so a test
// sees what was stored and what was not.
#pragma once

#include <sqlite3.h>

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "frontdesk/settings_window.h"
#include "frontdesk/testing/main_window_fixture.h"
#include "platform/testing/fake_colour_chooser.h"
#include "platform/testing/fake_font_families.h"
#include "platform/testing/fake_sound_player.h"

struct SettingsFixture : MainWindowFixture {
    FakeFontFamilies fonts{
        {"Times New Roman", "Arial", "DejaVu Sans", "arial narrow", "Tahoma", "1Up", "Été"}};
    FakeColourChooser chooser;
    FakeSoundPlayer sound;

    explicit SettingsFixture(const std::function<void(TavrinDb&)>& setup = {}) : MainWindowFixture(setup) {
        run_sql(*db,
                "CREATE TABLE updates(n INTEGER PRIMARY KEY, settings TEXT, settings_val TEXT);"
                "CREATE TRIGGER log_update AFTER UPDATE ON settings BEGIN "
                "INSERT INTO updates(settings, settings_val) VALUES (NEW.settings, NEW.settings_val); END;");
    }

    // Makes every update of `key` fail as a full disk would.
    void fail_updates_of(const QString& key) {
        const QString trigger = "CREATE TRIGGER fail_" + key +
                                " BEFORE UPDATE ON settings WHEN NEW.settings = '" + key +
                                "' BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;";
        run_sql(*db, trigger.toUtf8().constData());
    }

    QString stored(const QString& key) {
        for (const SettingsRow& row : db->view_settings())
            if (row.settings == key) return row.settings_val;
        return "(no row)";
    }

    // The settings updates so far, as "key=value", in order.
    QStringList updates() {
        QStringList out;
        sqlite3* conn = nullptr;
        sqlite3_open(db->database_path().string().c_str(), &conn);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(conn, "SELECT settings, settings_val FROM updates ORDER BY n", -1, &statement,
                           nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))) + "=" +
                       QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)));
        sqlite3_finalize(statement);
        sqlite3_close(conn);
        return out;
    }

    QDialog* open() {
        w().tavrin_settings();
        return w().settings_dialog().settings_window();
    }

    // What the operator does by picking `text` from the opened list `box`.
    static void pick(QComboBox* box, const QString& text) {
        const int position = box->findText(text, Qt::MatchExactly);
        QVERIFY2(position >= 0, qPrintable(text));
        box->setCurrentIndex(position);
        emit box->activated(position);
    }

    QPushButton* button(const QString& name) {
        return w().settings_dialog().settings_window()->findChild<QPushButton*>(name);
    }

    // True once the Settings window has been deleted.
    bool window_gone() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !w().settings_dialog().settings_window();
    }
};
