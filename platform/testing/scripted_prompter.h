// A prompter for tests: records every box and answers questions from a script;
// a question the script did not expect fails the running test.
#pragma once

#include <QList>
#include <QString>
#include <functional>

#include "platform/prompter.h"

struct PromptRecord {
    QString kind;  // "information" or "question"
    QString title;
    QString text;
};

class ScriptedPrompter : public Prompter {
  public:
    // Installs itself as the program-wide prompter for its lifetime.
    ScriptedPrompter();
    ~ScriptedPrompter() override;

    void information(QWidget* parent, const QString& title, const QString& text) override;
    bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) override;

    // Answers for the next questions, first to last. A question with no answer
    // left fails the test that asked it, naming the question; it is answered
    // No and counted in `unanswered`.
    void answer(std::initializer_list<bool> answers);

    QList<PromptRecord> records;
    QList<bool> answers;
    // Runs at every information box, once it is recorded: what a test looks
    // at while the box would be open.
    std::function<void()> on_information;
    int unanswered = 0;

    // Titles of the boxes shown so far, in order.
    QStringList titles() const;
    void clear() { records.clear(); }
};
