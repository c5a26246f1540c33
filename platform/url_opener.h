// Opening an address in the desktop's web browser (or the program the desktop
// chose for it). Tests replace it with a recorder.
#pragma once

#include <QUrl>

class UrlOpener {
  public:
    virtual ~UrlOpener() = default;
    // Asks the desktop to open `url`; returns at once. Whether a browser came
    // up is not reported.
    virtual void open(const QUrl& url) = 0;

    // The program-wide opener: the desktop's unless a test installed another.
    static UrlOpener& instance();
    // Installs `opener` (not owned); nullptr restores the desktop's opener.
    static void set_instance(UrlOpener* opener);
};
