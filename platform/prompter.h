// The one way the program asks the operator something or tells them something:
// modal information boxes and yes/no questions. Tests replace it with a script.
#pragma once

#include <QString>

class QWidget;

class Prompter {
  public:
    virtual ~Prompter() = default;
    // An information box with one OK button; returns once it is closed.
    virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;
    // A yes/no question; Escape and the close box answer No.
    virtual bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) = 0;

    // The program-wide prompter: message boxes unless a test installed another.
    static Prompter& instance();
    // Installs `prompter` (not owned); nullptr restores the message boxes.
    static void set_instance(Prompter* prompter);
};
