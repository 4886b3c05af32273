/*
 * Turns PNG bytes built into the program into the shared bitmaps, using a table that ties each
 * image and its size to the global it fills.
 */
#include "app/status_icons.h"

#include <wx/image.h>
#include <wx/mstream.h>

#include "app/icon_data.h"

wxBitmap iconBonus;
wxBitmap iconFail;
wxBitmap iconMaybe;
wxBitmap iconPass;
wxBitmap iconPending;

namespace {

struct SStoredIcon {
    const unsigned char* png;
    const std::size_t* size;
    wxBitmap* icon;
};

wxBitmap DecodeIcon(const unsigned char* png, std::size_t size) {
    wxMemoryInputStream stream(png, size);
    wxImage image(stream, wxBITMAP_TYPE_ANY, -1);  // -1: the first image
    if (!image.IsOk()) {
        return wxBitmap();
    }
    return wxBitmap(image, wxBITMAP_SCREEN_DEPTH);
}

}  // namespace

void LoadIcons() {
    // The table must keep exactly kStatusIconCount rows: an extra one does not compile, and a
    // lacking one leaves null pointers that the loop would dereference.
    const SStoredIcon stored[kStatusIconCount] = {
        {iconBonusPng, &iconBonusPngSize, &iconBonus},
        {iconFailPng, &iconFailPngSize, &iconFail},
        {iconMaybePng, &iconMaybePngSize, &iconMaybe},
        {iconPassPng, &iconPassPngSize, &iconPass},
        {iconPendingPng, &iconPendingPngSize, &iconPending},
    };
    for (const SStoredIcon& entry : stored) {
        *entry.icon = DecodeIcon(entry.png, *entry.size);
    }
}
