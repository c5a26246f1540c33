// The Settings window's handlers: each choice sets its setting and stores it
// at once, the sound preview, the lead time in seconds, and the time-up text's
// limit and commit.
#include <QAbstractItemView>
#include <QtTest>

#include "frontdesk/tests/test_settings_fixture.h"

// Each test builds its own SettingsFixture, so the updates log starts empty and a test can compare
// both the in-memory settings and the exact list of store writes its actions caused.
class TestSettingsHandlers : public QObject {
    Q_OBJECT

  private slots:
    // Each row names a combo box by object name, the option text to pick and the settings key it
    // must set; the last row picks "Count Down" and still expects one write, so picking the shown
    // text is not skipped.
    void each_choice_sets_and_stores_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("key");
        QTest::newRow("font") << "font_options_box"
                              << "DejaVu Sans"
                              << "selected_font";
        QTest::newRow("display") << "labels_option_list"
                                 << "Time Only - Fullscreen"
                                 << "selected_labels";
        QTest::newRow("mode") << "mode_option_list"
                              << "Count Up"
                              << "selected_mode";
        QTest::newRow("flash") << "flash_time_up_list"
                               << "Yes"
                               << "flash_time_up";
        QTest::newRow("sign") << "time_up_sign_list"
                              << "-"
                              << "time_up_sign";
        QTest::newRow("sound") << "enable_sound_list"
                               << "Clock Chime"
                               << "enable_sound";
        QTest::newRow("lead time") << "sound_begins_list"
                                   << "Last 30 Seconds"
                                   << "sound_begins";
        QTest::newRow("extend") << "extend_screen_list"
                                << "enable"
                                << "extend_screen";
        QTest::newRow("the entry already shown, again") << "mode_option_list"
                                                        << "Count Down"
                                                        << "selected_mode";
    }
    void each_choice_sets_and_stores() {
        QFETCH(QString, list);
        QFETCH(QString, choice);
        QFETCH(QString, key);
        SettingsFixture f;
        QDialog* window = f.open();
        auto* box = window->findChild<QComboBox*>(list);
        QVERIFY(box);
        SettingsFixture::pick(box, choice);
        // Built after the pick, so the map holds the values the handler left; indexing by `key`
        // checks only the setting the row targets.
        const QMap<QString, QString> attributes = {{"selected_font", f.w().settings().selected_font},
                                                   {"selected_labels", f.w().settings().selected_labels},
                                                   {"selected_mode", f.w().settings().selected_mode},
                                                   {"flash_time_up", f.w().settings().flash_time_up},
                                                   {"time_up_sign", f.w().settings().time_up_sign},
                                                   {"enable_sound", f.w().settings().enable_sound},
                                                   {"sound_begins", f.w().settings().sound_begins},
                                                   {"extend_screen", f.w().settings().extend_screen}};
        QCOMPARE(attributes[key], choice);
        // Exactly one logged write: one pick stores once and touches no other key.
        QCOMPARE(f.updates(), QStringList{key + "=" + choice});
        // window_gone flushes deferred deletes first, so this proves a choice never closes the
        // Settings window.
        QVERIFY(!f.window_gone());
    }

    // A real mouse choice from the opened list reaches the handler.
    void a_choice_from_the_opened_list() {
        SettingsFixture f;
        f.open();
        QComboBox* box = f.w().settings_dialog().mode_option_list();
        box->showPopup();
        auto* view = box->view();
        // Row 1 of the popup's model is expected to be "Count Up"; a change to the option order
        // breaks this test.
        const QModelIndex count_up = view->model()->index(1, 0);
        view->setCurrentIndex(count_up);
        // The click lands on the item's centre inside the popup, so activation comes from the view
        // rather than from an emitted signal as in pick().
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(count_up).center());
        QCOMPARE(f.w().settings().selected_mode, QString("Count Up"));
        QCOMPARE(f.updates(), QStringList{"selected_mode=Count Up"});
    }

    // The preview plays the file named by the choice; comparing the played list with the updates
    // shows that every pick stores while "None" plays nothing.
    void sound_preview() {
        SettingsFixture f;
        f.open();
        SettingsFixture::pick(f.w().settings_dialog().enable_sound_list(), "Tick Tock");
        QCOMPARE(f.sound.played, QStringList{"sound_files/tick_tock.wav"});
        // "None" starts nothing and stops nothing; the same sound again plays again.
        SettingsFixture::pick(f.w().settings_dialog().enable_sound_list(), "None");
        SettingsFixture::pick(f.w().settings_dialog().enable_sound_list(), "Ticking Clock");
        SettingsFixture::pick(f.w().settings_dialog().enable_sound_list(), "Ticking Clock");
        QCOMPARE(f.sound.played, (QStringList{"sound_files/tick_tock.wav", "sound_files/ticking_clock.wav",
                                              "sound_files/ticking_clock.wav"}));
        // Four writes against three plays: "None" and the repeated "Ticking Clock" are stored like
        // any other pick.
        QCOMPARE(f.updates(), (QStringList{"enable_sound=Tick Tock", "enable_sound=None",
                                           "enable_sound=Ticking Clock", "enable_sound=Ticking Clock"}));
    }

    // "Last N Seconds" maps to N; anything else, including the same text in small letters or an
    // empty string, falls back to 60.
    void lead_time_in_seconds_data() {
        QTest::addColumn<QString>("sound_begins");
        QTest::addColumn<int>("seconds");
        QTest::newRow("5") << "Last 5 Seconds" << 5;
        QTest::newRow("10") << "Last 10 Seconds" << 10;
        QTest::newRow("30") << "Last 30 Seconds" << 30;
        QTest::newRow("60") << "Last 60 Seconds" << 60;
        QTest::newRow("small letters") << "last 5 seconds" << 60;
        QTest::newRow("empty") << "" << 60;
    }
    void lead_time_in_seconds() {
        QFETCH(QString, sound_begins);
        QFETCH(int, seconds);
        SettingsFixture f;
        // set_setting changes only the attribute, and the empty updates check below shows that
        // neither it nor the conversion writes to the store.
        f.w().set_setting(&MainSettings::sound_begins, sound_begins);
        f.w().sound_begins_to_int();
        QCOMPARE(f.w().settings().sound_begins_int, seconds);
        QCOMPARE(f.updates(), QStringList());
    }

    // The lead-time choice also refreshes the seconds at once, for example "Last 30 Seconds"
    // giving 30, with no separate call.
    void lead_time_choice_sets_seconds() {
        SettingsFixture f;
        f.open();
        SettingsFixture::pick(f.w().settings_dialog().sound_begins_list(), "Last 30 Seconds");
        QCOMPARE(f.w().settings().sound_begins_int, 30);
        QCOMPARE(f.updates(), QStringList{"sound_begins=Last 30 Seconds"});
    }

    // The entry keeps 13 characters, dropping the end of the text wherever the
    // new ones went in.
    void time_up_entry_limit() {
        SettingsFixture f;
        f.open();
        QLineEdit* entry = f.w().settings_dialog().time_up_text_option();
        entry->clear();
        // Twenty letters go in and only the first 13 stay, "ABCDEFGHIJKLM".
        entry->insert("ABCDEFGHIJKLMNOPQRST");  // a paste of 20
        QCOMPARE(entry->text(), QString("ABCDEFGHIJKLM"));
        entry->end(false);
        // With 13 already there, a key at the end is dropped.
        QTest::keyClick(entry, 'X');
        QCOMPARE(entry->text(), QString("ABCDEFGHIJKLM"));
        entry->home(false);
        // Inserting at the start pushes the last letter out: "M" goes and the cursor stays just
        // after "Z".
        QTest::keyClick(entry, 'Z');
        QCOMPARE(entry->text(), QString("ZABCDEFGHIJKL"));
        QCOMPARE(entry->cursorPosition(), 1);
        // The second insert at position 1 drops "L" in the same way.
        QTest::keyClick(entry, 'Y');
        QCOMPARE(entry->text(), QString("ZYABCDEFGHIJK"));
        // Code points, never half a pair of surrogates.
        entry->setText("abcdefghijkl");
        entry->end(false);
        // Twelve letters plus two emoji make 14 code points, but each emoji is two UTF-16 units;
        // only the first emoji fits as the 13th code point, whole.
        entry->insert(QString::fromUcs4(U"\U0001F600\U0001F601"));
        QCOMPARE(entry->text(), QString("abcdefghijkl") + QString::fromUcs4(U"\U0001F600"));
        // Typing alone commits nothing: the attribute keeps its default and no update is logged.
        QCOMPARE(f.w().settings().time_up_text, QString("Time Up"));
        QCOMPARE(f.updates(), QStringList());
    }

    // "Back" commits the entry upper-cased when that differs from the current
    // text; an empty entry commits "TIME UP".
    void time_up_commit_on_back_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("typed");  // null: the entry left as it opened
        QTest::addColumn<QString>("committed");
        QTest::addColumn<QStringList>("updates");
        QTest::newRow("small letters") << "TIME UP"
                                       << "welcome"
                                       << "WELCOME" << QStringList{"time_up_text=WELCOME"};
        // The entry equals the current text, so nothing is written.
        QTest::newRow("untouched, upper case") << "TIME UP" << QString() << "TIME UP" << QStringList();
        // Upper-casing "Time Up" gives "TIME UP", which differs from the current text, so it is
        // stored even though the operator typed nothing.
        QTest::newRow("untouched, mixed case")
            << "Time Up" << QString() << "TIME UP" << QStringList{"time_up_text=TIME UP"};
        QTest::newRow("empty") << "OVER"
                               << ""
                               << "TIME UP" << QStringList{"time_up_text=TIME UP"};
        // Blanks are neither trimmed nor treated as empty, so two spaces are committed as they
        // are.
        QTest::newRow("blanks stay") << "OVER"
                                     << "  "
                                     << "  " << QStringList{"time_up_text=  "};
        // A 15-letter stored value opens cut to 13 by the entry's limit and is then upper-cased,
        // so "abcdefghijklmno" becomes "ABCDEFGHIJKLM" and differs from what was stored.
        QTest::newRow("15 stored, 13 committed")
            << "abcdefghijklmno" << QString() << "ABCDEFGHIJKLM" << QStringList{"time_up_text=ABCDEFGHIJKLM"};
        // Upper-casing "ß" gives "SS", so six letters commit as seven.
        QTest::newRow("a capital of two letters")
            << "OVER" << QString::fromUtf8("straße") << "STRASSE" << QStringList{"time_up_text=STRASSE"};
    }
    void time_up_commit_on_back() {
        QFETCH(QString, current);
        QFETCH(QString, typed);
        QFETCH(QString, committed);
        QFETCH(QStringList, updates);
        SettingsFixture f;
        // Set before open() so the entry opens showing `current`.
        f.w().set_setting(&MainSettings::time_up_text, current);
        f.open();
        // A null `typed` leaves the entry as it opened; an empty string is a real edit.
        if (!typed.isNull()) f.w().settings_dialog().time_up_text_option()->setText(typed);
        f.button("Back")->click();
        // A successful commit closes the window and, after the deferred delete, it is gone.
        QVERIFY(f.window_gone());
        QCOMPARE(f.w().settings().time_up_text, committed);
        QCOMPARE(f.updates(), updates);
    }

    // A choice that the store refuses does not hold: the attribute goes back
    // to the stored value and the list shows it as the opening showed it,
    // nothing where the stored value is none of its options; an "Error" box
    // says what failed. Choosing it again stores it once the store takes it.
    void store_failure_is_shown_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("shown");  // before the choice and after its refusal
        // The setting position goes into an int column, and the test converts it back before
        // calling setting::describe.
        const auto row = [](const char* name, const char* list, setting::Position position,
                            const char* stored, const char* choice, const char* shown) {
            QTest::newRow(name) << QString(list) << int(position) << QString(stored) << QString(choice)
                                << QString(shown);
        };
        row("mode", "mode_option_list", setting::selected_mode, "Count Down", "Count Up", "Count Down");
        // "count down" matches no option exactly, so the list opens with no current text.
        row("mode stored in lower case", "mode_option_list", setting::selected_mode, "count down", "Count Up",
            "");
        row("font", "font_options_box", setting::selected_font, "Tahoma", "Arial", "Tahoma");
        // A font missing from the fixture's family list likewise leaves the box empty.
        row("font the system lacks", "font_options_box", setting::selected_font, "Comic Sans MS", "Arial",
            "");
        row("sound", "enable_sound_list", setting::enable_sound, "Tick Tock", "Bubble Gum", "Tick Tock");
    }
    void store_failure_is_shown() {
        QFETCH(QString, list);
        QFETCH(int, position);
        QFETCH(QString, stored);
        QFETCH(QString, choice);
        QFETCH(QString, shown);
        // describe supplies the key string and a pointer to the MainSettings member, which the
        // checks read through `.*row.field`.
        const setting::Description& row = setting::describe(setting::Position(position));
        const QString key = QString::fromLatin1(row.key);
        SettingsFixture f([&](TavrinDb& db) { db.update_settings(key, stored); });
        // Added after setup so the starting value is stored, and only later writes of this key
        // abort.
        f.fail_updates_of(key);
        auto* box = f.open()->findChild<QComboBox*>(list);
        QVERIFY(box);
        QCOMPARE(box->currentText(), shown);
        SettingsFixture::pick(box, choice);
        QCOMPARE(f.w().settings().*row.field, stored);
        QCOMPARE(box->currentText(), shown);
        QCOMPARE(f.stored(key), stored);
        // Exactly one box, titled "Error", and its text carries the store's message.
        QCOMPARE(f.prompter.titles(), QStringList{"Error"});
        QVERIFY(f.prompter.records.first().text.contains("disk I/O error"));
        QVERIFY(!f.window_gone());
        // Dropping the failing trigger lets the same pick through; the list is picked again from
        // its reverted state.
        MainWindowFixture::run_sql(*f.db, qPrintable("DROP TRIGGER fail_" + key + ";"));
        SettingsFixture::pick(box, choice);
        QCOMPARE(f.w().settings().*row.field, choice);
        QCOMPARE(box->currentText(), choice);
        QCOMPARE(f.stored(key), choice);
    }

    // The preview runs before the store: the sound plays although the write is refused and the
    // setting stays "None".
    void preview_plays_before_a_failed_store() {
        SettingsFixture f;
        f.fail_updates_of("enable_sound");
        f.open();
        SettingsFixture::pick(f.w().settings_dialog().enable_sound_list(), "Bubble Gum");
        QCOMPARE(f.sound.played, QStringList{"sound_files/bubble_gum.wav"});
        QCOMPARE(f.w().settings().enable_sound, QString("None"));
        QCOMPARE(f.stored("enable_sound"), QString("None"));
        QCOMPARE(f.prompter.titles(), QStringList{"Error"});
    }

    // A failed commit keeps the window open with the edited text and the
    // attribute as stored; closing it again tries again, and closes the
    // window once the store takes the text.
    void failed_commit_keeps_the_window() {
        SettingsFixture f;
        f.fail_updates_of("time_up_text");
        f.open();
        f.w().settings_dialog().time_up_text_option()->setText("hello");
        f.button("Back")->click();
        // A refused commit leaves the window alive and shown, keeping the typed text for another
        // try.
        QVERIFY(!f.window_gone());
        QVERIFY(f.w().settings_dialog().settings_window()->isVisible());
        QCOMPARE(f.prompter.titles(), QStringList{"Error"});
        QCOMPARE(f.w().settings().time_up_text, QString("Time Up"));
        QCOMPARE(f.w().settings_dialog().time_up_text_option()->text(), QString("hello"));
        QCOMPARE(f.stored("time_up_text"), QString("Time Up"));
        // Closing by other means also tries to commit, giving a second "Error".
        f.w().settings_dialog().settings_window()->close();
        QVERIFY(!f.window_gone());
        QCOMPARE(f.prompter.titles(), (QStringList{"Error", "Error"}));
        // The failing trigger aborts before the row changes, so the after-update log never records
        // the refused writes.
        QCOMPARE(f.updates(), QStringList());
        MainWindowFixture::run_sql(*f.db, "DROP TRIGGER fail_time_up_text;");
        // With the trigger gone, Back commits the upper-cased text and the window closes.
        f.button("Back")->click();
        QVERIFY(f.window_gone());
        QCOMPARE(f.w().settings().time_up_text, QString("HELLO"));
        QCOMPARE(f.stored("time_up_text"), QString("HELLO"));
    }
};

// QTEST_MAIN builds the application and runs every private slot, feeding each `_data` slot's rows
// to the test of the same name.
QTEST_MAIN(TestSettingsHandlers)
#include "test_settings_handlers.moc"
