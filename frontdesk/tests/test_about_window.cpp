// The About window, the dialog frame it shares with the Analysis window, and
// the documentation link.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QtTest>

#include "frontdesk/testing/main_window_fixture.h"
#include "platform/testing/fake_url_opener.h"

namespace {

// Chooses the menu entry `entry` and returns the dialog it opened.
QDialog* open_from_menu(MainWindowFixture& f, const QString& entry) {
    // Notes the dialogs already under the root window, so that the one this menu entry opens can
    // be told apart from dialogs of earlier openings that are closed but not yet deleted.
    const QList<QDialog*> before = f.root->findChildren<QDialog*>();
    // The action is looked up by its object name, so each menu entry a test chooses must carry
    // "About", "Analysis" or "Documentation" as its object name.
    f.root->findChild<QAction*>(entry)->trigger();
    for (QDialog* dialog : f.root->findChildren<QDialog*>())
        if (!before.contains(dialog)) return dialog;
    // Null when the entry opened no new dialog; each caller checks the result with QVERIFY before
    // it uses it.
    return nullptr;
}

}  // namespace

class TestAboutWindow : public QObject {
    Q_OBJECT

  private slots:
    void about_text_line_by_line();
    void about_colours_and_place();
    void dialog_frame_data();
    void dialog_frame();
    void a_missing_icon_still_shows_the_window_data();
    void a_missing_icon_still_shows_the_window();
    void documentation_opens_the_guide_in_the_program_folder();
};

void TestAboutWindow::about_text_line_by_line() {
    MainWindowFixture f;
    QDialog* about = open_from_menu(f, "About");
    QVERIFY(about && about->isVisible());
    auto* label = about->findChild<QLabel*>("about_tavrin_label");
    QVERIFY(label);
    // Plain text keeps the label from reading its text as markup, so the split into lines below
    // compares exactly the characters shown.
    QCOMPARE(label->textFormat(), Qt::PlainText);
    const QStringList expected{
        "",
        "Tavrin ",
        " Event Time Management.",
        "",
        "Made by Norvath Development",
        " Version: 2.0.0",
        " ",
        "Sound files: made by Norvath Development for Tavrin",
    };
    // The first element is empty because the text begins with a newline, and " " is a line holding
    // one space; both must stay for the comparison to hold.
    QCOMPARE(label->text().split('\n'), expected);
    // The label is the dialog's only child widget.
    QCOMPARE(about->findChildren<QWidget*>().size(), 1);
}

void TestAboutWindow::about_colours_and_place() {
    MainWindowFixture f;
    QDialog* about = open_from_menu(f, "About");
    // The dark colour shows only because the dialog fills its own background, which the next check
    // confirms.
    QCOMPARE(about->palette().color(QPalette::Window), QColor("#383838"));
    QVERIFY(about->autoFillBackground());
    // The label keeps the toolkit's own colours: a light box on the dark window,
    // at the top and centred, as wide as its text.
    auto* label = about->findChild<QLabel*>("about_tavrin_label");
    QVERIFY(label->autoFillBackground());
    QCOMPARE(label->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Window));
    QCOMPARE(label->palette().color(QPalette::WindowText),
             QApplication::palette().color(QPalette::WindowText));
    QCOMPARE(label->y(), 0);
    // 200 is half of the About window's 400-pixel width (see the frame data), so the label's
    // centre lies within one pixel of the window's centre.
    QVERIFY(qAbs(label->geometry().center().x() - 200) <= 1);
    QVERIFY(label->width() < 400);

    // Escape closes it; "About" again makes a new window with the same text.
    const QString text = label->text();
    QPointer<QDialog> first = about;
    QTest::keyClick(about, Qt::Key_Escape);
    // Escape closes the dialog, and its delete-on-close only posts a deferred delete; sending the
    // posted deletes now lets the QPointer turn null before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
    QDialog* again = open_from_menu(f, "About");
    QVERIFY(again && again->isVisible());
    QCOMPARE(again->findChild<QLabel*>("about_tavrin_label")->text(), text);
}

void TestAboutWindow::dialog_frame_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QRect>("geometry");
    // Each position centres the window on the screen size: (1920-400)/2 = 760 and (1080-190)/2 =
    // 445.
    QTest::newRow("About, 1920x1080") << "About" << QSize(1920, 1080) << QRect(760, 445, 400, 190);
    // The halves round down: (1365-400)/2 = 482.5 gives 482, and (767-190)/2 = 288.5 gives 288.
    QTest::newRow("About, 1365x767") << "About" << QSize(1365, 767) << QRect(482, 288, 400, 190);
    // A screen smaller than the window would give negative offsets; the window is placed at 0,0
    // instead.
    QTest::newRow("About, narrower than the window") << "About" << QSize(399, 189) << QRect(0, 0, 400, 190);
    // The Analysis window is 420x300: (1920-420)/2 = 750 and (1080-300)/2 = 390.
    QTest::newRow("Analysis, 1920x1080") << "Analysis" << QSize(1920, 1080) << QRect(750, 390, 420, 300);
}

void TestAboutWindow::dialog_frame() {
    QFETCH(QString, entry);
    QFETCH(QSize, screen);
    QFETCH(QRect, geometry);
    MainWindowFixture f;
    f.w().set_screen_size(screen.width(), screen.height());
    QDialog* dialog = open_from_menu(f, entry);
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), entry);
    QCOMPARE(QRect(dialog->pos(), dialog->size()), geometry);
    // Equal minimum and maximum sizes are what keep the dialog from being resized.
    QCOMPARE(dialog->minimumSize(), geometry.size());
    QCOMPARE(dialog->maximumSize(), geometry.size());
    QVERIFY(dialog->windowFlags().testFlag(Qt::Tool));
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    // The attribute is set only when an icon was set on the dialog itself, which the missing-icon
    // test below relies on.
    QVERIFY(dialog->testAttribute(Qt::WA_SetWindowIcon));
    QVERIFY(!dialog->windowIcon().isNull());
}

void TestAboutWindow::a_missing_icon_still_shows_the_window_data() {
    QTest::addColumn<QString>("entry");
    QTest::newRow("About") << "About";
    QTest::newRow("Analysis") << "Analysis";
}

void TestAboutWindow::a_missing_icon_still_shows_the_window() {
    QFETCH(QString, entry);
    MainWindowFixture f;
    // With the icon file gone, the dialog must still open, without its own icon and without any
    // box.
    QVERIFY(QFile::remove(f.folders.program.filePath("logo.ico")));
    QDialog* dialog = open_from_menu(f, entry);
    QVERIFY(dialog && dialog->isVisible());
    QVERIFY(!dialog->testAttribute(Qt::WA_SetWindowIcon));
    QVERIFY(f.prompter.records.isEmpty());
}

void TestAboutWindow::documentation_opens_the_guide_in_the_program_folder() {
    MainWindowFixture f;
    FakeUrlOpener opener;
    f.root->findChild<QAction*>("Documentation")->trigger();
    // Exactly one URL must reach the opener, and the steps below check that it names the guide
    // file in the program folder.
    QCOMPARE(opener.opened.size(), 1);
    const QUrl url = opener.opened.first();
    QVERIFY(url.isLocalFile());
    const QFileInfo page(url.toLocalFile());
    QCOMPARE(page.fileName(), QString::fromLatin1(TavrinWindow::documentation_page));
    // Canonical paths are compared so that two different spellings of the same temporary folder
    // still count as equal.
    QCOMPARE(page.absoluteDir().canonicalPath(), QDir(f.folders.program.path()).canonicalPath());
    QVERIFY(f.prompter.records.isEmpty());

    // The build puts the guide, as written, into the program folder.
    const QString built = qEnvironmentVariable("TAVRIN_PROGRAM_DIR") + "/" + TavrinWindow::documentation_page;
    const QString source = qEnvironmentVariable("TAVRIN_SOURCE_DIR") + "/frontdesk/docs/user_guide.html";
    QFile built_file(built);
    QFile source_file(source);
    QVERIFY2(built_file.open(QIODevice::ReadOnly), qPrintable(built));
    QVERIFY2(source_file.open(QIODevice::ReadOnly), qPrintable(source));
    const QByteArray guide = built_file.readAll();
    QCOMPARE(guide, source_file.readAll());
    QVERIFY(guide.startsWith("<!DOCTYPE html>"));
}

QTEST_MAIN(TestAboutWindow)
#include "test_about_window.moc"
