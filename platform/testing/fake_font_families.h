// A font family list for tests: whatever the test says is installed.
#pragma once

#include "platform/font_families.h"

class FakeFontFamilies : public FontFamilies {
  public:
    // Installs itself as the program-wide source for its lifetime.
    explicit FakeFontFamilies(const QStringList& installed = {}) : names(installed) {
        FontFamilies::set_instance(this);
    }
    ~FakeFontFamilies() override { FontFamilies::set_instance(nullptr); }
    FakeFontFamilies(const FakeFontFamilies&) = delete;
    FakeFontFamilies& operator=(const FakeFontFamilies&) = delete;

    QStringList families() const override { return names; }

    QStringList names;
};
