// The colour chooser: the toolkit's colour dialog, replaceable in tests.
#include "platform/colour_chooser.h"

#include <QColor>
#include <QColorDialog>

namespace {

class ColourDialogChooser : public ColourChooser {
  public:
    // QColorDialog::getColor gives an invalid colour when the operator cancels, which becomes
    // nothing; otherwise the colour's HexRgb name, such as "#ff8000".
    std::optional<QString> choose() override {
        const QColor colour = QColorDialog::getColor();
        if (!colour.isValid()) return std::nullopt;
        return colour.name(QColor::HexRgb);
    }
};

// Set by set_instance and not owned; while null, instance() gives the dialog chooser.
ColourChooser* installed_chooser = nullptr;

}  // namespace

ColourChooser& ColourChooser::instance() {
    static ColourDialogChooser dialog;
    // The dialog chooser is made on the first call and lives until the process ends, so restoring
    // it with nullptr needs nothing made again.
    return installed_chooser ? *installed_chooser : dialog;
}

void ColourChooser::set_instance(ColourChooser* chooser) { installed_chooser = chooser; }
