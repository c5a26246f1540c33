// A colour chooser for tests: answers from a script instead of opening a dialog.
#pragma once

#include <QList>
#include <optional>

#include "platform/colour_chooser.h"

class FakeColourChooser : public ColourChooser {
  public:
    // Installs itself as the program-wide chooser for its lifetime.
    FakeColourChooser() { ColourChooser::set_instance(this); }
    ~FakeColourChooser() override { ColourChooser::set_instance(nullptr); }
    FakeColourChooser(const FakeColourChooser&) = delete;
    FakeColourChooser& operator=(const FakeColourChooser&) = delete;

    // The next answers, first to last; with none left the chooser is cancelled.
    QList<std::optional<QString>> answers;
    int opened = 0;

    std::optional<QString> choose() override {
        ++opened;
        return answers.isEmpty() ? std::nullopt : answers.takeFirst();
    }
};
