// The operator's four text entries (event title, minutes, schedule name and
// time-up text) refuse control characters as the minutes entry refuses
// letters, whether typed or pasted; a stored text holding them is shown as it
// stands and can still be edited.
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTreeWidget>
#include <QtTest>

#include "frontdesk/tests/test_settings_fixture.h"

namespace {

// The entry named `which`, with its window opened and active.
QLineEdit* open_entry(SettingsFixture& f, const QString& which) {
    f.root->activateWindow();
    if (!QTest::qWaitForWindowActive(f.root)) return nullptr;
    if (which == "title") return f.w().title_entry();
    if (which == "minutes") return f.w().time_entry();
    if (which == "schedule") {
        f.w().save_schedule_window();
        return f.w().save_dialog().save_schedule_entry();
    }
    f.open();
    return f.w().settings_dialog().time_up_text_option();
}

// Text that reaches the entry as typing does when an input method or a
// compose key delivers it: one committed string.
void type_text(QLineEdit* entry, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(entry, &event);
}

void paste_text(QLineEdit* entry, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    QTest::keySequence(entry, QKeySequence::Paste);
}

void add_one_event(TavrinDb& db) { db.add("OPENING", 5); }

}  // namespace

class TestEntryControlCharacters : public QObject {
    Q_OBJECT

  private slots:
    void control_characters_are_refused_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("pasted");  // else typed
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("after");
        const struct {
            const char* name;
            QString text;
        } controls[] = {{"tab", "\t"},
                        {"line feed", "\n"},
                        {"carriage return", "\r"},
                        {"delete", QString(QChar(0x7F))},
                        {"next line (C1)", QString(QChar(0x85))},
                        {"nul", QString(QChar(0))}};
        for (const char* entry : {"title", "schedule", "time_up", "minutes"}) {
            const bool minutes = QString(entry) == "minutes";
            const QString before = minutes ? "1" : "AB";
            const QString plain = minutes ? "2" : "cd";
            for (bool pasted : {false, true}) {
                const char* how = pasted ? "pasted" : "typed";
                for (const auto& control : controls) {
                    QTest::addRow("%s, %s %s alone", entry, how, control.name)
                        << entry << pasted << before << control.text << before;
                    QTest::addRow("%s, %s %s inside text", entry, how, control.name)
                        << entry << pasted << before << plain + control.text + plain << before;
                }
                QTest::addRow("%s, %s text without one", entry, how)
                    << entry << pasted << before << plain << before + plain;
            }
        }
        // Characters that look blank but are no control characters pass.
        QTest::addRow("title, no-break and ideographic spaces")
            << "title" << true << "A" << QString::fromUcs4(U"\u00A0\u3000B")
            << QString::fromUcs4(U"A\u00A0\u3000B");
    }

    void control_characters_are_refused() {
        QFETCH(QString, entry);
        QFETCH(bool, pasted);
        QFETCH(QString, before);
        QFETCH(QString, input);
        QFETCH(QString, after);
        SettingsFixture f(add_one_event);
        QLineEdit* line = open_entry(f, entry);
        QVERIFY(line);
        line->setFocus();
        line->setText(before);
        line->end(false);
        if (pasted)
            paste_text(line, input);
        else
            type_text(line, input);
        QCOMPARE(line->text(), after);
        QVERIFY(line->hasAcceptableInput());
    }

    // A title or time-up text stored with control characters (by an older
    // version, or another program) is shown as it stands; it can be edited,
    // while a control character pasted into it is still refused.
    void stored_text_is_shown_as_it_is_data() {
        QTest::addColumn<QString>("entry");
        QTest::newRow("title filled by a double click") << "title";
        QTest::newRow("time-up text of the Settings window") << "time_up";
    }

    void stored_text_is_shown_as_it_is() {
        QFETCH(QString, entry);
        const QString stored = "A\tB\nC";
        SettingsFixture f([&stored](TavrinDb& db) {
            db.add(stored, 5);
            db.update_settings("time_up_text", stored);
        });
        QLineEdit* line = open_entry(f, entry == "title" ? "minutes" : entry);
        QVERIFY(line);
        if (entry == "title") {
            TavrinWindow& w = f.w();
            QTreeWidgetItem* row = w.event_list()->topLevelItem(0);
            QCOMPARE(row->text(2), stored);
            w.event_list()->setCurrentItem(row);
            QVERIFY(w.get_selected_row());
            w.load_entries(w.event_list()->visualItemRect(row).center().y());
            line = w.title_entry();
        }
        QCOMPARE(line->text(), stored);
        line->setFocus();
        line->end(false);
        QTest::keyClicks(line, "x");
        QCOMPARE(line->text(), stored + "x");
        paste_text(line, "\ty");
        QCOMPARE(line->text(), stored + "x");
        line->home(false);
        QTest::keyClick(line, Qt::Key_Delete);
        QCOMPARE(line->text(), stored.mid(1) + "x");
        QVERIFY(line->hasAcceptableInput());
    }
};

QTEST_MAIN(TestEntryControlCharacters)
#include "test_entry_control_characters.moc"
