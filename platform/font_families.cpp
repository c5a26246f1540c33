// The installed font families, from the toolkit's font database, replaceable
// in tests.
#include "platform/font_families.h"

#include <QFontDatabase>

namespace {

class SystemFontFamilies : public FontFamilies {
  public:
    QStringList families() const override { return QFontDatabase::families(); }
};

FontFamilies* installed_source = nullptr;

}  // namespace

FontFamilies& FontFamilies::instance() {
    static SystemFontFamilies system;
    return installed_source ? *installed_source : system;
}

void FontFamilies::set_instance(FontFamilies* source) { installed_source = source; }
