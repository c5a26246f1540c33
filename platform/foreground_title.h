// The title of the window in front, by which a timer tells whether one of its
// own windows has the operator's attention.
#pragma once

#include <QString>

class ForegroundTitle {
  public:
    virtual ~ForegroundTitle() = default;
    // The title of the foreground window; empty when there is none, or (where
    // the system does not tell) when another program is in front.
    virtual QString title() const = 0;

    // The program-wide source: the system's unless a test installed another.
    static ForegroundTitle& instance();
    // Installs `source` (not owned); nullptr restores the system's.
    static void set_instance(ForegroundTitle* source);
};

// The system's source (defined per OS); instance() gives it unless a test
// installed another.
ForegroundTitle& system_foreground_title();
