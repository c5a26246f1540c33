// The scripted prompter: each box recorded, each question answered from the script.
#include "platform/testing/scripted_prompter.h"

#include <QtTest>

ScriptedPrompter::ScriptedPrompter() { Prompter::set_instance(this); }

ScriptedPrompter::~ScriptedPrompter() { Prompter::set_instance(nullptr); }

void ScriptedPrompter::information(QWidget*, const QString& title, const QString& text) {
    records.append({"information", title, text});
    if (on_information) on_information();
}

// The question is recorded before the script is consulted, so titles() lists unexpected questions
// too.
bool ScriptedPrompter::ask_yes_no(QWidget*, const QString& title, const QString& text) {
    records.append({"question", title, text});
    if (answers.isEmpty()) {
        ++unanswered;
        const QByteArray message =
            QStringLiteral("an unexpected question, with no answer scripted: \"%1\": %2")
                .arg(title, text)
                .toUtf8();
        // With no test function running there is nothing to fail, so the question is only warned
        // about; either way it is answered No.
        if (QTest::currentTestFunction())
            QTest::qFail(message.constData(), __FILE__, __LINE__);
        else
            qWarning("%s", message.constData());
        return false;
    }
    return answers.takeFirst();
}

// Appends, so successive calls queue their answers after any still unused.
void ScriptedPrompter::answer(std::initializer_list<bool> list) {
    for (bool a : list) answers.append(a);
}

QStringList ScriptedPrompter::titles() const {
    QStringList out;
    for (const auto& r : records) out << r.title;
    return out;
}
