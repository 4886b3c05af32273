/*
 * Loads the program's icon bundle once, from the resources on Windows and from embedded images
 * elsewhere, and hands out the same bundle on each call.
 */
#include "app/application_icons.h"

#ifndef __WXMSW__
#include "app/embedded_image.h"
#include "app/icon_data.h"
#endif

namespace {

wxIconBundle LoadApplicationIcons() {
#ifdef __WXMSW__
    // The group's name in app/application_icon.rc; nullptr: this program's
    // own resources.
    return wxIconBundle("GLOAMTEST", nullptr);
#else
    wxIconBundle icons;
    for (std::size_t i = 0; i < iconApplicationPngsCount; ++i) {
        const wxBitmap bitmap = DecodeEmbeddedImage(iconApplicationPngs[i]);
        // An image that does not decode is left out; the other sizes still serve.
        if (bitmap.IsOk()) {
            wxIcon icon;
            icon.CopyFromBitmap(bitmap);
            icons.AddIcon(icon);
        }
    }
    return icons;
#endif
}

}  // namespace

const wxIconBundle& ApplicationIcons() {
    // Built on the first call only, so a bundle loaded too early would stay empty.
    static const wxIconBundle icons = LoadApplicationIcons();
    return icons;
}
