// What the schedule tests share: reading the store's file directly, the rows
// the main list shows, and finishing the deletes that closed windows asked for.
#pragma once

#include <sqlite3.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTreeWidget>
#include <QtTest>
#include <filesystem>

#include "frontdesk/open_window.h"
#include "frontdesk/save_window.h"
#include "frontdesk/tavrin_window.h"
#include "platform/testing/scripted_prompter.h"

namespace schedules_test {

// "title:category" of every stored event, in id order.
inline QString stored(const std::filesystem::path& file) {
    sqlite3* conn = nullptr;
    sqlite3_open(file.string().c_str(), &conn);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(conn, "SELECT title, category FROM tavrin ORDER BY id", -1, &stmt, nullptr);
    QStringList out;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        out << QString("%1:%2").arg(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                                    reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
    sqlite3_finalize(stmt);
    sqlite3_close(conn);
    return out.join(' ');
}

// "position:title" of every row of the main list, top to bottom.
inline QString shown(const TavrinWindow& window) {
    QStringList out;
    for (const EventListRow& row : window.event_list_rows())
        out << QString("%1:%2").arg(row.sn).arg(row.event_title);
    return out.join(' ');
}

// "kind title: text" of every box shown so far.
inline QStringList boxes(const ScriptedPrompter& prompter) {
    QStringList out;
    for (const PromptRecord& record : prompter.records)
        out << QString("%1 %2: %3").arg(record.kind, record.title, record.text);
    return out;
}

// The dialog convention: a shown tool window of the main window with its title
// and icon, of fixed `size`, centred on the screen, application-modal and
// deleted once closed.
inline void check_dialog(const QDialog* dialog, const TavrinWindow& w, const QString& title, QSize size) {
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), title);
    QCOMPARE(dialog->size(), size);
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    QCOMPARE(dialog->pos(),
             QPoint((w.screen_width() - size.width()) / 2, (w.screen_height() - size.height()) / 2));
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
    QVERIFY(dialog->windowFlags().testFlag(Qt::Tool));
    QCOMPARE(dialog->parentWidget(), w.root_window());
    QVERIFY(!dialog->windowIcon().isNull());
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
}

// Runs the deletes that closed windows left for the event loop.
inline void finish_deletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace schedules_test
