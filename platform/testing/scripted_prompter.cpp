#include "platform/testing/scripted_prompter.h"

ScriptedPrompter::ScriptedPrompter() { Prompter::set_instance(this); }

ScriptedPrompter::~ScriptedPrompter() { Prompter::set_instance(nullptr); }

void ScriptedPrompter::information(QWidget*, const QString& title, const QString& text) {
    records.append({"information", title, text});
}

bool ScriptedPrompter::ask_yes_no(QWidget*, const QString& title, const QString& text) {
    records.append({"question", title, text});
    if (answers.isEmpty()) {
        ++unanswered;
        return false;
    }
    return answers.takeFirst();
}

void ScriptedPrompter::answer(std::initializer_list<bool> list) {
    for (bool a : list) answers.append(a);
}

QStringList ScriptedPrompter::titles() const {
    QStringList out;
    for (const auto& r : records) out << r.title;
    return out;
}
