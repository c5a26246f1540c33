// A foreground window title for tests: whatever the test says is in front.
#pragma once

#include "platform/foreground_title.h"

class FakeForegroundTitle : public ForegroundTitle {
  public:
    // Installs itself as the program-wide source for its lifetime.
    explicit FakeForegroundTitle(const QString& title = QString()) : title_(title) {
        ForegroundTitle::set_instance(this);
    }
    ~FakeForegroundTitle() override { ForegroundTitle::set_instance(nullptr); }
    FakeForegroundTitle(const FakeForegroundTitle&) = delete;
    FakeForegroundTitle& operator=(const FakeForegroundTitle&) = delete;

    QString title() const override { return title_; }
    void set_title(const QString& title) { title_ = title; }

  private:
    QString title_;
};
