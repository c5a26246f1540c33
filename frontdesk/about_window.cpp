// The About window, the documentation link, and the dialog frame that the
// main window's dialogs share.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>
#include <stdexcept>

#include "frontdesk/frontdesk.h"
#include "frontdesk/root_window.h"
#include "frontdesk/tavrin_window.h"
#include "platform/url_opener.h"
#include "timerkit/timer_window.h"

QDialog* TavrinWindow::make_dialog(const QString& title, int width, int height) {
    auto* dialog = new QDialog(window1_, Qt::Tool);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    // A missing or unreadable icon leaves the window without one of its own;
    // the window itself still opens.
    try {
        dialog->setWindowIcon(timerkit::program_icon());
    } catch (const std::runtime_error&) {
    }
    dialog->setFixedSize(width, height);
    dialog->setWindowModality(Qt::ApplicationModal);
    // Whole pixels, the fraction cut toward zero.
    dialog->move((screen_width_ - width) / 2, (screen_height_ - height) / 2);
    return dialog;
}

QString TavrinWindow::about_text() {
    const QString name = QString::fromLatin1(frontdesk::APP_NAME);
    const QString company = QString::fromLatin1(frontdesk::COMPANY_NAME);
    return "\n" + name + " \n Event Time Management.\n" + "\nMade by " + company + "\n" +
           " Version: " + QString::fromLatin1(frontdesk::APP_VERSION) + "\n \n" + "Sound files: made by " +
           company + " for " + name;
}

void TavrinWindow::about_tavrin() {
    guarded([this] {
        QDialog* about_tavrin_window = make_dialog("About", 400, 190);
        about_tavrin_window->setObjectName("about_tavrin_window");
        QPalette dark = about_tavrin_window->palette();
        dark.setColor(QPalette::Window, QColor("#383838"));
        about_tavrin_window->setPalette(dark);
        about_tavrin_window->setAutoFillBackground(true);

        // The label keeps the toolkit's own colours and centred lines, a light
        // box on the dark window.
        auto* about_tavrin_label = new QLabel(about_text(), about_tavrin_window);
        about_tavrin_label->setObjectName("about_tavrin_label");
        about_tavrin_label->setTextFormat(Qt::PlainText);
        about_tavrin_label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        QPalette standard = about_tavrin_label->palette();
        const QPalette application = QApplication::palette();
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText})
            standard.setColor(role, application.color(role));
        about_tavrin_label->setPalette(standard);
        about_tavrin_label->setAutoFillBackground(true);

        auto* layout = new QVBoxLayout(about_tavrin_window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(about_tavrin_label, 0, Qt::AlignTop | Qt::AlignHCenter);
        layout->addStretch(1);

        about_tavrin_window->show();
    });
}

void TavrinWindow::help_url() {
    guarded([] {
        const QString page = QDir::current().absoluteFilePath(QString::fromLatin1(documentation_page));
        UrlOpener::instance().open(QUrl::fromLocalFile(page));
    });
}
