// The font families installed on the system, as the operator may choose them.
#pragma once

#include <QStringList>

class FontFamilies {
  public:
    virtual ~FontFamilies() = default;
    // The family names, in the order the system gives them.
    virtual QStringList families() const = 0;

    // The program-wide source: the system's font database unless a test installed another.
    static FontFamilies& instance();
    // Installs `source` (not owned); nullptr restores the system's.
    static void set_instance(FontFamilies* source);
};
