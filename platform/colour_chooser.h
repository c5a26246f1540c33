// The colour chooser: a modal dialog in which the operator picks a colour.
#pragma once

#include <QString>
#include <optional>

class ColourChooser {
  public:
    virtual ~ColourChooser() = default;
    // Opens the chooser and waits until it is closed: the colour picked as
    // "#rrggbb", or nothing when the operator cancelled.
    virtual std::optional<QString> choose() = 0;

    // The program-wide chooser: the system's dialog unless a test installed another.
    static ColourChooser& instance();
    // Installs `chooser` (not owned); nullptr restores the system's dialog.
    static void set_instance(ColourChooser* chooser);
};
