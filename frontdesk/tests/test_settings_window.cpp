// The Settings window: its place and rows, the preselection of its lists, the
// font list's first-letter jump and the three ways of closing it.
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QtTest>
#include <initializer_list>
#include <utility>

#include "frontdesk/tests/mouse_wheel.h"
#include "frontdesk/tests/test_settings_fixture.h"

class TestSettingsWindow : public QObject {
    Q_OBJECT

  private slots:
    void centred_on_the_screen_data() {
        QTest::addColumn<int>("screen_width");
        QTest::addColumn<int>("screen_height");
        QTest::addColumn<QRect>("geometry");
        // The window is 350 by 420 and sits in the middle of the free space: (1366 − 350) / 2 =
        // 508 and (768 − 420) / 2 = 174. With odd remainders the halves are cut down, so 507.5
        // gives 507 and 173.5 gives 173.
        QTest::newRow("1366x768") << 1366 << 768 << QRect(508, 174, 350, 420);
        QTest::newRow("halves cut") << 1365 << 767 << QRect(507, 173, 350, 420);
    }
    void centred_on_the_screen() {
        QFETCH(int, screen_width);
        QFETCH(int, screen_height);
        QFETCH(QRect, geometry);
        SettingsFixture f;
        f.w().set_screen_size(screen_width, screen_height);
        QDialog* window = f.open();
        QCOMPARE(QRect(window->pos(), window->size()), geometry);
        QCOMPARE(window->windowTitle(), QString("Settings"));
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowModality(), Qt::ApplicationModal);
        QVERIFY(window->windowFlags().testFlag(Qt::Tool));
        // Equal minimum and maximum sizes leave the window no room to be resized.
        QCOMPARE(window->minimumSize(), window->maximumSize());
    }

    // Ten labels down column 1 against its left edge, each beside its control;
    // "Back" and "Restore Defaults" on the last row.
    void rows_in_order() {
        SettingsFixture f;
        QDialog* window = f.open();
        TavrinWindow& w = f.w();
        const QStringList texts = {
            "Choose Theme:",    "Choose Font:",    "Timer Display:", "Timer mode:", "'Time Up' Text:",
            "Flash 'Time Up':", "'Time Up' Sign:", "Select Sound:",  "Sound For:",  "Extend Screen:"};
        const QList<QWidget*> controls = {
            w.settings_dialog().theme_options_button(), w.settings_dialog().font_options_box(),
            w.settings_dialog().labels_option_list(),   w.settings_dialog().mode_option_list(),
            w.settings_dialog().time_up_text_option(),  w.settings_dialog().flash_time_up_list(),
            w.settings_dialog().time_up_sign_list(),    w.settings_dialog().enable_sound_list(),
            w.settings_dialog().sound_begins_list(),    w.settings_dialog().extend_screen_list()};
        // Activating the layout places the widgets now, so their geometry can be read before any
        // event has laid the window out.
        window->layout()->activate();
        const auto in_window = [window](QWidget* widget) {
            return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
        };
        // label_left is taken from the first row, and every later label must share it.
        // previous_bottom holds the lowest edge reached so far, so each row must start below the
        // one before.
        int label_left = -1;
        int previous_bottom = 0;
        for (int row = 0; row < texts.size(); ++row) {
            QLabel* label = nullptr;
            for (QLabel* candidate : window->findChildren<QLabel*>())
                if (candidate->text() == texts[row]) label = candidate;
            QVERIFY2(label, qPrintable(texts[row]));
            const QRect label_box = in_window(label);
            const QRect control_box = in_window(controls[row]);
            if (label_left < 0) label_left = label_box.left();
            QCOMPARE(label_box.left(), label_left);
            QVERIFY(label_box.top() >= previous_bottom);
            QVERIFY(control_box.left() > label_box.right());
            // The control and its label must overlap vertically, which is how "beside" is judged
            // here.
            QVERIFY(control_box.top() < label_box.bottom() && control_box.bottom() > label_box.top());
            QVERIFY(control_box.right() <= window->width());
            previous_bottom = std::max(label_box.bottom(), control_box.bottom());
        }
        const QRect back = in_window(f.button("Back"));
        const QRect restore = in_window(f.button("Restore Defaults"));
        QVERIFY(back.top() > previous_bottom);
        QCOMPARE(back.center().y(), restore.center().y());
        QVERIFY(back.left() >= label_left);
        QVERIFY(restore.left() > back.right());
        // No push button may be an auto-default, which return_in_the_entry_presses_no_button
        // relies on.
        for (QPushButton* button : window->findChildren<QPushButton*>()) QVERIFY(!button->autoDefault());
    }

    // Every setting with a fixed option list has its drop-down list in the
    // window, holding those options in their order.
    void every_listed_setting_has_its_list() {
        SettingsFixture f;
        f.open();
        // Positions run from 0 to setting::count − 1, and descriptions with no options function
        // are skipped. Each remaining box must hold exactly what options() returns, in the same
        // order.
        for (int at = 0; at < setting::count; ++at) {
            const setting::Description& each = setting::describe(setting::Position(at));
            if (!each.options) continue;
            const QComboBox* box = f.w().settings_dialog().settings_list(setting::Position(at));
            QVERIFY2(box, each.key);
            QStringList shown;
            for (int i = 0; i < box->count(); ++i) shown << box->itemText(i);
            QCOMPARE(shown, each.options());
        }
    }

    // Each list shows the last option equal to its attribute; an attribute that
    // equals no option leaves it empty. Opening stores nothing and plays nothing.
    void preselection_data() {
        QTest::addColumn<QStringList>("families");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("position");
        // The font rows use the given families, sorted by character code. Arial, Zed, Arial, Arial
        // Black sorts to Arial, Arial, Arial Black, Zed, so the later Arial sits at index 1.
        const QStringList usual = {"Times New Roman", "Arial"};
        QTest::newRow("font") << usual << "font_options_box"
                              << "Times New Roman" << 1;
        QTest::newRow("font listed twice: the later")
            << QStringList{"Arial", "Zed", "Arial", "Arial Black"} << "font_options_box"
            << "Arial" << 1;
        QTest::newRow("font the system lacks") << usual << "font_options_box"
                                               << "Garamond" << -1;
        QTest::newRow("display") << usual << "labels_option_list"
                                 << "Time and Next" << 2;
        QTest::newRow("mode") << usual << "mode_option_list"
                              << "Count Up" << 1;
        // Matching is case-sensitive, so "count down" equals no option: the index is −1 and the
        // text is empty, while the attribute keeps the small letters.
        QTest::newRow("mode in small letters") << usual << "mode_option_list"
                                               << "count down" << -1;
        QTest::newRow("flash") << usual << "flash_time_up_list"
                               << "Yes" << 0;
        QTest::newRow("sign") << usual << "time_up_sign_list"
                              << "-" << 2;
        // "None" is an ordinary option of the sign list, at index 0.
        QTest::newRow("sign None is a value") << usual << "time_up_sign_list"
                                              << "None" << 0;
        QTest::newRow("sound") << usual << "enable_sound_list"
                               << "Tick Tock" << 3;
        QTest::newRow("lead time") << usual << "sound_begins_list"
                                   << "Last 60 Seconds" << 3;
        QTest::newRow("extend") << usual << "extend_screen_list"
                                << "enable" << 0;
    }
    void preselection() {
        QFETCH(QStringList, families);
        QFETCH(QString, list);
        QFETCH(QString, value);
        QFETCH(int, position);
        SettingsFixture f;
        f.fonts.names = families;
        // Maps each list's object name to the attribute that preselects it, so one data table
        // drives all eight lists. findChild then looks the box up by the same name.
        const QMap<QString, QString MainSettings::*> attributes = {
            {"font_options_box", &MainSettings::selected_font},
            {"labels_option_list", &MainSettings::selected_labels},
            {"mode_option_list", &MainSettings::selected_mode},
            {"flash_time_up_list", &MainSettings::flash_time_up},
            {"time_up_sign_list", &MainSettings::time_up_sign},
            {"enable_sound_list", &MainSettings::enable_sound},
            {"sound_begins_list", &MainSettings::sound_begins},
            {"extend_screen_list", &MainSettings::extend_screen}};
        f.w().set_setting(attributes[list], value);
        QDialog* window = f.open();
        auto* box = window->findChild<QComboBox*>(list);
        QVERIFY(box);
        QCOMPARE(box->currentIndex(), position);
        QCOMPARE(box->currentText(), position < 0 ? QString() : value);
        // Preselection must leave the attribute unchanged, even when no option matched it.
        QCOMPARE(f.w().settings().*attributes[list], value);
        QCOMPARE(f.updates(), QStringList());
        QCOMPARE(f.sound.played, QStringList());
    }

    void fonts_sorted_by_character_code() {
        SettingsFixture f;
        f.open();
        // Ordering is by character code: the digit before the capitals, the capitals before the
        // small letters, and É (U+00C9) after all of ASCII. So "arial narrow" comes after "Times
        // New Roman".
        const QStringList sorted = {"1Up",          "Arial", "DejaVu Sans", "Tahoma", "Times New Roman",
                                    "arial narrow", "Été"};
        QCOMPARE(f.w().settings_dialog().available_system_fonts(), sorted);
        QStringList shown;
        for (int i = 0; i < f.w().settings_dialog().font_options_box()->count(); ++i)
            shown << f.w().settings_dialog().font_options_box()->itemText(i);
        QCOMPARE(shown, sorted);
    }

    void time_up_entry_filled_and_cut_data() {
        QTest::addColumn<QString>("time_up_text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("as stored, not upper-cased") << "Time Up"
                                                    << "Time Up";
        // The entry shows at most 13 characters, while the attribute keeps all 15.
        QTest::newRow("15 characters cut to 13") << "abcdefghijklmno"
                                                 << "abcdefghijklm";
        // Twelve letters and two emoji make 16 UTF-16 units but 14 characters. Cutting to 13
        // characters keeps one emoji whole, 14 units, instead of splitting a surrogate pair.
        QTest::newRow("a pair of surrogates is one character")
            << QString("abcdefghijkl") + QString::fromUcs4(U"\U0001F600\U0001F600")
            << QString("abcdefghijkl") + QString::fromUcs4(U"\U0001F600");
    }
    void time_up_entry_filled_and_cut() {
        QFETCH(QString, time_up_text);
        QFETCH(QString, shown);
        SettingsFixture f;
        f.w().set_setting(&MainSettings::time_up_text, time_up_text);
        f.open();
        QCOMPARE(f.w().settings_dialog().time_up_text_option()->text(), shown);
        QCOMPARE(f.w().settings().time_up_text, time_up_text);
    }

    // The jump picks the first sorted font whose name starts with the key's
    // capital; it never stores, and the list's own search never runs.
    void first_letter_jump_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::newRow("t") << "t"
                           << "Tahoma";
        QTest::newRow("T") << "T"
                           << "Tahoma";
        // A second 't' stays on Tahoma rather than moving on to "Times New Roman", so repeating a
        // letter does not cycle.
        QTest::newRow("t twice: no cycling") << "tt"
                                             << "Tahoma";
        QTest::newRow("a: capitals only") << "a"
                                          << "Arial";
        // Digits, accented letters and punctuation leave the list on Times New Roman, even though
        // "1Up" and "Été" begin with '1' and 'É'.
        QTest::newRow("digit") << "1"
                               << "Times New Roman";
        QTest::newRow("accented letter") << "é"
                                         << "Times New Roman";
        QTest::newRow("no font with that letter") << "q"
                                                  << "Times New Roman";
        QTest::newRow("punctuation") << "."
                                     << "Times New Roman";
    }
    void first_letter_jump() {
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        SettingsFixture f;
        f.open();
        QComboBox* box = f.w().settings_dialog().font_options_box();
        // Each character is then sent as one click whose key code is its capital's Unicode value,
        // which for A to Z matches Qt::Key_A to Qt::Key_Z. Shift is added for a capital.
        QCOMPARE(box->currentText(), QString("Times New Roman"));
        // One key press per character, each typing that character.
        for (const QChar character : keys)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key(character.toUpper().unicode()), QString(character),
                                character.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(box->currentText(), shown);
        // The jump changes only what the list shows: the attribute and the store stay as they
        // were, and the window stays open.
        QCOMPARE(f.w().settings().selected_font, QString("Times New Roman"));
        QCOMPARE(f.updates(), QStringList());
        QVERIFY(f.w().settings_dialog().settings_window());
    }

    void first_letter_jump_key_texts_data() {
        QTest::addColumn<QString>("key_text");
        QTest::newRow("a key that types nothing") << QString();
        QTest::newRow("a run of capitals") << "AB";
        QTest::newRow("a capital that becomes two") << QString::fromUtf8("ß");
    }
    void first_letter_jump_key_texts() {
        QFETCH(QString, key_text);
        SettingsFixture f;
        // An empty font name and "SS Font" are added as names an empty key text, or the two-letter
        // capital "SS" of ß, could be matched against. Each key text must still leave the list on
        // Times New Roman.
        f.fonts.names << ""
                      << "SS Font";
        f.open();
        // find_in_font is called directly with the text, so texts that no single key press would
        // carry can be tested.
        f.w().settings_dialog().find_in_font(key_text);
        QCOMPARE(f.w().settings_dialog().font_options_box()->currentText(), QString("Times New Roman"));
    }

    void jump_then_back_stores_nothing() {
        SettingsFixture f;
        // The time-up text is already upper-case, so committing the entry on Back has nothing to
        // store. Any update would then have to come from the jump.
        f.w().set_setting(&MainSettings::time_up_text, "TIME UP");
        f.open();
        QTest::keyClick(f.w().settings_dialog().font_options_box(), Qt::Key_A);
        f.button("Back")->click();
        QVERIFY(f.window_gone());
        QCOMPARE(f.w().settings().selected_font, QString("Times New Roman"));
        QCOMPARE(f.updates(), QStringList());
    }

    // On a closed list the keys that step through the values open the list and
    // store nothing, as does a typed letter, and the mouse wheel turned either
    // way over it chooses nothing and leaves it closed; Down and Return inside
    // the opened list choose and store the next value. All eight lists alike.
    void closed_lists_store_nothing_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("key");  // the setting stored by a choice
        for (const auto& [list, key] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"font_options_box", "selected_font"},
                 {"labels_option_list", "selected_labels"},
                 {"mode_option_list", "selected_mode"},
                 {"flash_time_up_list", "flash_time_up"},
                 {"time_up_sign_list", "time_up_sign"},
                 {"enable_sound_list", "enable_sound"},
                 {"sound_begins_list", "sound_begins"},
                 {"extend_screen_list", "extend_screen"}})
            QTest::newRow(list) << list << key;
    }
    void closed_lists_store_nothing() {
        QFETCH(QString, list);
        QFETCH(QString, key);
        SettingsFixture f;
        QDialog* window = f.open();
        auto* box = window->findChild<QComboBox*>(list);
        QVERIFY(box);
        const QString shown = box->currentText();
        // Key_N stands for a typed letter, which must neither choose nor open the list, so the
        // popup check is skipped for it. Every other key must open the list, which is closed again
        // before the next key is pressed.
        for (const Qt::Key step : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_End,
                                   Qt::Key_Home, Qt::Key_N}) {
            QTest::keyClick(box, step);
            QCOMPARE(f.updates(), QStringList());
            QCOMPARE(box->currentText(), shown);
            if (step == Qt::Key_N) continue;
            QVERIFY2(box->view()->isVisible(), "the key did not open the list");
            box->hidePopup();
        }
        // Turns of one and three notches in each direction must leave the selection, the store and
        // the closed list as they were.
        for (const int notches : {-1, 1, -3, 3}) {
            turn_wheel(box, notches);
            QCOMPARE(f.updates(), QStringList());
            QCOMPARE(box->currentText(), shown);
            QVERIFY(!box->view()->isVisible());
        }
        QCOMPARE(f.sound.played, QStringList());
        QTest::keyClick(box, Qt::Key_Down);
        QVERIFY(box->view()->isVisible());
        // The next row is the one below the highlighted row, or the one above when the highlighted
        // row is last. For three items highlighted at row 2, next is 1, and Up is pressed.
        const int next = box->view()->currentIndex().row() + 1 < box->count()
                             ? box->view()->currentIndex().row() + 1
                             : box->view()->currentIndex().row() - 1;
        QTest::keyClick(box->view(), next > box->view()->currentIndex().row() ? Qt::Key_Down : Qt::Key_Up);
        QTest::keyClick(box->view(), Qt::Key_Return);
        // Only the choice made inside the opened list stores anything: exactly one key=value row
        // carrying the new item's text.
        QCOMPARE(f.updates(), QStringList({key + "=" + box->itemText(next)}));
    }

    // Escape closes the window from anywhere in it and commits nothing.
    void escape_closes_without_commit_data() {
        QTest::addColumn<QString>("focus");
        QTest::newRow("window") << "settings_window";
        QTest::newRow("font list") << "font_options_box";
        QTest::newRow("time-up entry") << "time_up_text_option";
    }
    void escape_closes_without_commit() {
        QFETCH(QString, focus);
        SettingsFixture f;
        QDialog* window = f.open();
        f.w().settings_dialog().time_up_text_option()->setText("welcome");
        // The "window" row carries the window's own object name, so it is matched against
        // objectName rather than found as a child.
        QWidget* target = focus == window->objectName() ? window : window->findChild<QWidget*>(focus);
        QVERIFY(target);
        QTest::keyClick(target, Qt::Key_Escape);
        QVERIFY(f.window_gone());
        // "welcome" was typed, but Escape commits nothing. The attribute keeps "Time Up", and the
        // reopened entry shows it instead of the abandoned text.
        QCOMPARE(f.w().settings().time_up_text, QString("Time Up"));
        QCOMPARE(f.updates(), QStringList());
        // The next opening shows the old text again.
        f.open();
        QCOMPARE(f.w().settings_dialog().time_up_text_option()->text(), QString("Time Up"));
    }

    void close_box_commits() {
        SettingsFixture f;
        QDialog* window = f.open();
        f.w().settings_dialog().time_up_text_option()->setText("welcome");
        // The close box commits like Back: the entry is upper-cased to "WELCOME" and stored once.
        window->close();
        QVERIFY(f.window_gone());
        QCOMPARE(f.w().settings().time_up_text, QString("WELCOME"));
        QCOMPARE(f.updates(), QStringList{"time_up_text=WELCOME"});
    }

    void return_in_the_entry_presses_no_button() {
        SettingsFixture f;
        f.open();
        // Return in the entry must not close the window, commit the text, or open the colour
        // chooser that the theme button opens.
        QTest::keyClick(f.w().settings_dialog().time_up_text_option(), Qt::Key_Return);
        QVERIFY(!f.window_gone());
        QCOMPARE(f.updates(), QStringList());
        QCOMPARE(f.chooser.opened, 0);
    }
};

QTEST_MAIN(TestSettingsWindow)
#include "test_settings_window.moc"
