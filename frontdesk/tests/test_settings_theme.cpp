// The theme colour: the brightness rule that gives the text colour, the colour
// button, the colour chooser's handler; and "Restore Defaults".
#include <QImage>
#include <QtTest>

#include "frontdesk/tests/test_settings_fixture.h"

namespace {

// The colour the button's face shows, away from its label and border.
QColor button_face(QPushButton* button) { return button->grab().toImage().pixelColor(5, 5); }

// The rows Restore Defaults must store, in exactly this order, as key=value. restore_defaults also
// takes the text after each row's first '=' as the value the matching attribute must hold
// afterwards. So no value here may contain an '=' of its own, and the order must match the
// attribute list built there.
const QStringList default_updates = {"selected_theme=#000000",
                                     "timer_foreground=#FFFFFF",
                                     "selected_font=Times New Roman",
                                     "selected_labels=Title, Time, Next",
                                     "selected_mode=Count Down",
                                     "time_up_text=Time Up",
                                     "flash_time_up=No",
                                     "enable_sound=None",
                                     "sound_begins=Last 10 Seconds",
                                     "extend_screen=disable",
                                     "time_up_sign=+"};

// Settings far from the defaults, in memory only.
void change_everything(TavrinWindow& w) {
    // Every value differs from its row in default_updates, so restore_defaults can see each one
    // change. Yellow with black text keeps the pair true to the brightness rule, since yellow's
    // 225.93 is over 124.
    w.set_setting(&MainSettings::selected_theme, "#ffff00");
    w.set_setting(&MainSettings::timer_foreground, "#000000");
    w.set_setting(&MainSettings::selected_font, "Arial");
    w.set_setting(&MainSettings::selected_labels, "Time and Next");
    w.set_setting(&MainSettings::selected_mode, "Count Up");
    w.set_setting(&MainSettings::time_up_text, "OVER");
    w.set_setting(&MainSettings::flash_time_up, "Yes");
    w.set_setting(&MainSettings::enable_sound, "Tick Tock");
    w.set_setting(&MainSettings::sound_begins, "Last 30 Seconds");
    // restore_store_failure expects this 30 to survive a failed restore, and restore_defaults
    // expects it to become 10.
    w.sound_begins_to_int();  // 30
    w.set_setting(&MainSettings::extend_screen, "enable");
    w.set_setting(&MainSettings::time_up_sign, "-");
}

}  // namespace

// Each name_data slot fills a table, and QtTest runs the slot of the same name without _data once
// per row. That slot reads its columns with QFETCH by name and type.
class TestSettingsTheme : public QObject {
    Q_OBJECT

  private slots:
    // The numbers in the row names are the weighted brightness 0.299R + 0.587G + 0.114B: red 255
    // gives 76.245, green 149.685 and blue 29.07. A brightness of 124.0 or above gives black text,
    // and anything below gives white. #7c7c7b is 124×0.299 + 124×0.587 + 123×0.114 = 123.886,
    // which must stay white rather than be rounded up to 124.
    void brightness_rule_data() {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("text_colour");
        QTest::newRow("black, 0") << "#000000"
                                  << "#FFFFFF";
        QTest::newRow("white, 255") << "#ffffff"
                                    << "#000000";
        QTest::newRow("white in capitals") << "#FFFFFF"
                                           << "#000000";
        // 0x7c is 124, so a grey with three equal channels sits exactly on the threshold and must
        // already give black.
        QTest::newRow("124.0, the threshold") << "#7c7c7c"
                                              << "#000000";
        QTest::newRow("124.0 in capitals") << "#7C7C7C"
                                           << "#000000";
        QTest::newRow("123.0") << "#7b7b7b"
                               << "#FFFFFF";
        QTest::newRow("123.886, not rounded up") << "#7c7c7b"
                                                 << "#FFFFFF";
        QTest::newRow("124.114, just over") << "#7c7c7d"
                                            << "#000000";
        QTest::newRow("red, 76.245") << "#ff0000"
                                     << "#FFFFFF";
        QTest::newRow("green, 149.685") << "#00ff00"
                                        << "#000000";
        QTest::newRow("blue, 29.07") << "#0000ff"
                                     << "#FFFFFF";
        QTest::newRow("yellow, 225.93") << "#ffff00"
                                        << "#000000";
    }
    // foreground_for is static, so the rule is checked without building a window. The expected
    // colours are always in capitals, while the themes come in either case.
    void brightness_rule() {
        QFETCH(QString, theme);
        QFETCH(QString, text_colour);
        QCOMPARE(TavrinWindow::foreground_for(theme), text_colour);
    }

    // Only a '#' followed by exactly six hexadecimal digits, in either case, counts as a theme
    // colour.
    void theme_colour_form_data() {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("colour");
        QTest::newRow("lower case") << "#a0b1c2" << true;
        QTest::newRow("upper case") << "#A0B1C2" << true;
        QTest::newRow("null") << QString() << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("the text None") << "None" << false;
        QTest::newRow("a colour name") << "red" << false;
        QTest::newRow("five digits") << "#12345" << false;
        QTest::newRow("seven digits") << "#1234567" << false;
        QTest::newRow("two hashes") << "##123456" << false;
        QTest::newRow("not hexadecimal") << "#12345g" << false;
        // Style-sheet text after a colour, a line after it and a blank before it all fail the
        // form, so nothing may surround the six digits.
        QTest::newRow("a style sheet") << "#000; } * { image: url(x)" << false;
        QTest::newRow("a line after it") << "#123456\nx" << false;
        QTest::newRow("a blank before it") << " #123456" << false;
    }
    void theme_colour_form() {
        QFETCH(QString, theme);
        QFETCH(bool, colour);
        QCOMPARE(TavrinWindow::is_theme_colour(theme), colour);
    }

    // Opening paints the button in the theme with the derived text colour and
    // corrects the text colour in memory only.
    void button_painted_on_opening() {
        // Green's brightness, 149.685, is over 124, so the stored white text colour does not fit
        // it. Opening must replace it with #000000 in memory, and updates() must stay empty.
        SettingsFixture f;
        f.w().set_setting(&MainSettings::selected_theme, "#00ff00");
        f.w().set_setting(&MainSettings::timer_foreground, "#FFFFFF");
        f.open();
        QCOMPARE(f.w().settings().timer_foreground, QString("#000000"));
        QCOMPARE(button_face(f.w().settings_dialog().theme_options_button()), QColor("#00ff00"));
        QCOMPARE(f.w().settings_dialog().theme_options_button()->text(), QString("Click to change"));
        QCOMPARE(f.updates(), QStringList());
    }

    // A theme that is missing or not a colour is black in memory, the window is
    // built whole, and nothing is stored until the chooser is used.
    void theme_that_is_no_colour_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("null") << QString();
        QTest::newRow("a colour name") << "red";
        QTest::newRow("a style sheet") << "#000; } QPushButton { color: red";
    }
    void theme_that_is_no_colour() {
        QFETCH(QString, stored);
        // Each row stores a theme that fails is_theme_colour. Opening falls back to black with
        // white text and still builds the rest of the window, as the extend-screen list and the
        // Restore Defaults button show.
        SettingsFixture f;
        f.w().set_setting(&MainSettings::selected_theme, stored);
        f.open();
        QCOMPARE(f.w().settings().selected_theme, QString("#000000"));
        QCOMPARE(f.w().settings().timer_foreground, QString("#FFFFFF"));
        QCOMPARE(button_face(f.w().settings_dialog().theme_options_button()), QColor("#000000"));
        QVERIFY(f.w().settings_dialog().extend_screen_list());
        QVERIFY(f.button("Restore Defaults"));
        QCOMPARE(f.updates(), QStringList());
        // No chooser answer is queued, so the click ends as a cancel. Both colours are stored even
        // so: the fallback black first, then its white text.
        f.w().settings_dialog().theme_options_button()->click();  // and cancelled
        QCOMPARE(f.updates(), (QStringList{"selected_theme=#000000", "timer_foreground=#FFFFFF"}));
    }

    void colour_chosen() {
        SettingsFixture f;
        // One answer is queued, so the chooser returns yellow. Yellow's 225.93 is over 124, so
        // black text is derived, and both are stored with the theme first.
        f.chooser.answers = {QString("#ffff00")};
        f.open();
        f.w().settings_dialog().theme_options_button()->click();
        QCOMPARE(f.chooser.opened, 1);
        QCOMPARE(f.w().settings().selected_theme, QString("#ffff00"));
        QCOMPARE(f.w().settings().timer_foreground, QString("#000000"));
        QCOMPARE(button_face(f.w().settings_dialog().theme_options_button()), QColor("#ffff00"));
        QCOMPARE(f.updates(), (QStringList{"selected_theme=#ffff00", "timer_foreground=#000000"}));
    }

    void chooser_cancelled_still_stores_both() {
        SettingsFixture f;
        // Blue's brightness, 29.07, is under 124, so its text is white. Cancelling still writes
        // the current theme and that derived colour.
        f.w().set_setting(&MainSettings::selected_theme, "#0000ff");
        f.open();
        f.w().settings_dialog().theme_options_button()->click();
        QCOMPARE(f.w().settings().selected_theme, QString("#0000ff"));
        QCOMPARE(f.updates(), (QStringList{"selected_theme=#0000ff", "timer_foreground=#FFFFFF"}));
    }

    // The two colours are stored together or not at all: a failure of the
    // second leaves the first unstored too, and neither holds in memory.
    void theme_store_failure_is_shown_data() {
        QTest::addColumn<QString>("failing");
        QTest::newRow("theme") << "selected_theme";
        QTest::newRow("text colour") << "timer_foreground";
    }
    void theme_store_failure_is_shown() {
        QFETCH(QString, failing);
        SettingsFixture f;
        // Each row fails the store of one of the two keys. In both cases memory returns to black
        // and white although #ffffff was chosen, updates() stays empty, the store keeps the old
        // pair, and exactly one Error box is shown.
        f.fail_updates_of(failing);
        f.chooser.answers = {QString("#ffffff")};
        f.open();
        f.w().settings_dialog().theme_options_button()->click();
        QCOMPARE(f.w().settings().selected_theme, QString("#000000"));
        QCOMPARE(f.w().settings().timer_foreground, QString("#FFFFFF"));
        QCOMPARE(f.prompter.titles(), QStringList{"Error"});
        QCOMPARE(f.updates(), QStringList());
        QCOMPARE(f.stored("selected_theme"), QString("#000000"));
        QCOMPARE(f.stored("timer_foreground"), QString("#FFFFFF"));
    }

    // Every setting of the table set and stored in key order; the window shows them
    // without a selection event; no preview plays.
    void restore_defaults() {
        SettingsFixture f;
        // Settings are changed before opening, so the lists are preselected with values away from
        // the defaults, and the restore must visibly move each one.
        change_everything(f.w());
        f.open();
        f.button("Restore Defaults")->click();
        QCOMPARE(f.updates(), default_updates);
        TavrinWindow& w = f.w();
        const QStringList attributes = {
            w.settings().selected_theme,  w.settings().timer_foreground, w.settings().selected_font,
            w.settings().selected_labels, w.settings().selected_mode,    w.settings().time_up_text,
            w.settings().flash_time_up,   w.settings().enable_sound,     w.settings().sound_begins,
            w.settings().extend_screen,   w.settings().time_up_sign};
        QStringList expected;
        // section('=', 1) keeps the text after the first '=', so "selected_mode=Count Down"
        // becomes "Count Down". The result is in the same order as the attribute list above.
        for (const QString& update : default_updates) expected << update.section('=', 1);
        QCOMPARE(attributes, expected);
        // The integer must follow the restored "Last 10 Seconds" as 10, not stay at the 30 set by
        // change_everything.
        QCOMPARE(w.settings().sound_begins_int, 10);
        QCOMPARE(w.settings_dialog().font_options_box()->currentText(), QString("Times New Roman"));
        QCOMPARE(w.settings_dialog().labels_option_list()->currentText(), QString("Title, Time, Next"));
        QCOMPARE(w.settings_dialog().mode_option_list()->currentText(), QString("Count Down"));
        QCOMPARE(w.settings_dialog().flash_time_up_list()->currentText(), QString("No"));
        QCOMPARE(w.settings_dialog().time_up_sign_list()->currentText(), QString("+"));
        QCOMPARE(w.settings_dialog().enable_sound_list()->currentText(), QString("None"));
        QCOMPARE(w.settings_dialog().sound_begins_list()->currentText(), QString("Last 10 Seconds"));
        QCOMPARE(w.settings_dialog().extend_screen_list()->currentText(), QString("disable"));
        QCOMPARE(w.settings_dialog().time_up_text_option()->text(), QString("Time Up"));
        QCOMPARE(button_face(w.settings_dialog().theme_options_button()), QColor("#000000"));
        // No sound preview plays although the sound lists change, and the window stays open.
        QCOMPARE(f.sound.played, QStringList());
        QVERIFY(!f.window_gone());
    }

    void restore_keeps_a_font_the_system_lacks() {
        SettingsFixture f;
        // Times New Roman is missing from these system fonts. The attribute and the store take it,
        // while the list keeps showing DejaVu Sans because it has no Times New Roman entry.
        f.fonts.names = {"Arial", "DejaVu Sans"};
        f.w().set_setting(&MainSettings::selected_font, "DejaVu Sans");
        f.open();
        f.button("Restore Defaults")->click();
        QCOMPARE(f.w().settings().selected_font, QString("Times New Roman"));
        QCOMPARE(f.stored("selected_font"), QString("Times New Roman"));
        QCOMPARE(f.w().settings_dialog().font_options_box()->currentText(), QString("DejaVu Sans"));
    }

    // After "Restore Defaults" the entry shows "Time Up": "Back" and the close
    // box commit "TIME UP", Escape keeps "Time Up".
    void restore_then_close_data() {
        QTest::addColumn<QString>("closing");
        QTest::addColumn<QString>("time_up_text");
        QTest::newRow("Back") << "Back"
                              << "TIME UP";
        QTest::newRow("close box") << "close box"
                                   << "TIME UP";
        QTest::newRow("Escape") << "Escape"
                                << "Time Up";
    }
    void restore_then_close() {
        QFETCH(QString, closing);
        QFETCH(QString, time_up_text);
        SettingsFixture f;
        change_everything(f.w());
        QDialog* window = f.open();
        f.button("Restore Defaults")->click();
        // Back and the close box commit the entry upper-cased, so the restored "Time Up" becomes
        // "TIME UP" in memory and in the store. Escape commits nothing and leaves the "Time Up"
        // that Restore Defaults already stored.
        if (closing == "Back")
            f.button("Back")->click();
        else if (closing == "close box")
            window->close();
        else
            QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(f.window_gone());
        QCOMPARE(f.w().settings().time_up_text, time_up_text);
        QCOMPARE(f.stored("time_up_text"), time_up_text);
    }

    // A failed store at any key stores none of the settings; every attribute
    // keeps its value and the window is left as it was.
    void restore_store_failure() {
        SettingsFixture f;
        change_everything(f.w());
        // selected_labels is third in key order, so the failure comes after selected_theme and
        // timer_foreground. Even so, updates() must end empty, and every attribute keeps its
        // changed value, sound_begins_int included at 30.
        f.fail_updates_of("selected_labels");
        f.open();
        f.button("Restore Defaults")->click();
        QCOMPARE(f.updates(), QStringList());
        QCOMPARE(f.w().settings().extend_screen, QString("enable"));
        QCOMPARE(f.w().settings().sound_begins_int, 30);
        QCOMPARE(f.w().settings_dialog().labels_option_list()->currentText(), QString("Time and Next"));
        QCOMPARE(f.w().settings_dialog().time_up_text_option()->text(), QString("OVER"));
        QCOMPARE(f.prompter.titles(), QStringList{"Error"});
    }
};

QTEST_MAIN(TestSettingsTheme)
#include "test_settings_theme.moc"
