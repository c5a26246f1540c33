// Under X11 a held key repeats as release/press pairs of the same time, and the
// toolkit tells them from new presses only when the pair is already queued;
// late and bunched events slip through as new presses. The keyboard extension
// can leave the releases out for this client instead.
#include <QtGui/qguiapplication_platform.h>
#include <X11/XKBlib.h>

#include <QGuiApplication>

#include "platform/key_repeat.h"

namespace platform {

bool make_key_repeat_detectable() {
    static const bool detectable = [] {
        const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (!x11 || !x11->display()) return true;  // not on X11: the platform marks repeats itself
        Bool supported = False;
        XkbSetDetectableAutoRepeat(x11->display(), True, &supported);
        return supported == True;
    }();
    return detectable;
}

}  // namespace platform
