// A URL opener for tests: records the addresses it was asked to open.
#pragma once

#include <QList>
#include <QUrl>

#include "platform/url_opener.h"

class FakeUrlOpener : public UrlOpener {
  public:
    // Installs itself as the program-wide opener for its lifetime.
    FakeUrlOpener() { UrlOpener::set_instance(this); }
    ~FakeUrlOpener() override { UrlOpener::set_instance(nullptr); }
    FakeUrlOpener(const FakeUrlOpener&) = delete;
    FakeUrlOpener& operator=(const FakeUrlOpener&) = delete;

    void open(const QUrl& url) override { opened.append(url); }

    QList<QUrl> opened;  // every address, in order
};
