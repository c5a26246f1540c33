// The program-wide prompter: modal message boxes, unless a test installed a script.
#include "platform/prompter.h"

#include <QMessageBox>

namespace {

class MessageBoxPrompter : public Prompter {
  public:
    void information(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
        // Plain text, so characters such as < and & in the title or text show as typed and are
        // never read as markup.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
    bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
        box.setTextFormat(Qt::PlainText);
        box.setEscapeButton(QMessageBox::No);
        // exec() gives the pressed button, so any close other than Yes, Escape included, answers
        // false.
        return box.exec() == QMessageBox::Yes;
    }
};

Prompter* installed = nullptr;

}  // namespace

Prompter& Prompter::instance() {
    // Made at the first call and kept for the life of the process, so it is back in use whenever
    // nullptr is installed.
    static MessageBoxPrompter boxes;
    return installed ? *installed : boxes;
}

void Prompter::set_instance(Prompter* prompter) { installed = prompter; }
